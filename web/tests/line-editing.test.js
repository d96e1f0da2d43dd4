// The code page, the console's grid and the line editing under Node,
// without a browser: every byte of code page 437 both ways against the
// programs' own table, the rows and the cursor that bytes written make, and the keys
// of a line as the program reads them and as the console echoes them.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const page = vm.createContext({});
for (const script of ['cp437.js', 'console-grid.js', 'line-discipline.js'])
  vm.runInContext(fs.readFileSync(path.join(__dirname, '..', script), 'utf8'), page, { filename: script });
const { CodePage437, ConsoleGrid, LineDiscipline } = vm.runInContext(
  '({ CodePage437, ConsoleGrid, LineDiscipline })',
  page,
);

// The code points of code page 437's glyphs, 0 to 31 as drawn and 127 to 255.
const drawnLow =
  '0020 263A 263B 2665 2666 2663 2660 2022 25D8 25CB 25D9 2642 2640 266A 266B 263C ' +
  '25BA 25C4 2195 203C 00B6 00A7 25AC 21A8 2191 2193 2192 2190 221F 2194 25B2 25BC';
// 128 to 255 as the programs' consoles and terminals show them: the one table, in console/.
const programsTable = fs.readFileSync(path.join(__dirname, '..', '..', 'console', 'cp437.h'), 'utf8');
const upperHalf = programsTable.match(/upper_half\[128\] = \{([^}]*)\}/)[1].match(/0x[0-9A-F]{4}/g);
const high = ['2302', ...upperHalf.map((hex) => hex.slice(2))].join(' ');
const fromHex = (list) => list.split(' ').map((hex) => String.fromCodePoint(parseInt(hex, 16)));
const table = [...fromHex(drawnLow)];
for (let byte = 32; byte < 127; byte++) table.push(String.fromCharCode(byte));
table.push(...fromHex(high));

test('code page 437, every byte both ways', () => {
  assert.equal(table.length, 256);
  for (let byte = 0; byte < 256; byte++) {
    assert.equal(CodePage437.glyph(byte), table[byte], `the glyph of byte ${byte}`);
    // A control byte's glyph is shown, never typed back as that byte.
    const typed = byte === 0 ? 32 : byte < 32 ? 0x3f : byte;
    assert.equal(CodePage437.byteOf(table[byte]), typed, `the byte of ${table[byte]} (${byte})`);
  }
  for (const character of ['€', 'é\u0301', '\u{1F600}', 'ẞ', '\u0080', '\ud83d'])
    assert.equal(CodePage437.byteOf(character), 0x3f, `the byte of ${JSON.stringify(character)}`);
});

// A read that found no line waits: it gives a promise (of the page's own kind).
const waits = (read) => typeof read.then === 'function';

// Keys typed (in parts, where a list) before the first read, then every line read: what the program
// gets and what the console shows, in bytes. In the keys, \r is Enter, \x7f Backspace and \x1a Ctrl+Z.
function session(keys) {
  const echoed = [];
  const discipline = new LineDiscipline((bytes) => echoed.push(...bytes));
  const actions = { '\r': LineDiscipline.enter, '\x7f': LineDiscipline.erase, '\x1a': LineDiscipline.end };
  for (const part of [keys].flat())
    for (const piece of part.split(/([\r\x7f\x1a])/)) if (piece !== '') discipline.type(actions[piece] ?? piece);
  const read = [];
  for (let bytes = discipline.read(512); !waits(bytes); bytes = discipline.read(512)) read.push(...bytes);
  return { read, echoed };
}
const bytes = (text) => [...text].map((character) => character.charCodeAt(0));
const erase = [8, 32, 8];

const lines = {
  'a space typed': ['2 1\r', bytes('2 1\r\n'), bytes('2 1\r\n')],
  Backspace: ['213\x7f2\r', bytes('212\r\n'), [...bytes('213'), ...erase, ...bytes('2\r\n')]],
  'Backspace with nothing typed': ['\x7f2\r', bytes('2\r\n'), bytes('2\r\n')],
  'ä takes one cell': ['ä\x7f1\r', bytes('1\r\n'), [0x84, ...erase, ...bytes('1\r\n')]],
  '^Z takes two': ['\x1a\x7f\x1a\r', [26, 13, 10], [0x5e, 0x5a, ...erase, ...erase, 0x5e, 0x5a, 13, 10]],
  'control characters in text do nothing': ['\x01\t\x03\x1b2\r', bytes('2\r\n'), bytes('2\r\n')],
  'a line end in text is Enter': ['1\n2\n', bytes('1\r\n2\r\n'), bytes('1\r\n2\r\n')],
  'composed before the code page': ['a\u0308\r', [0x84, 13, 10], [0x84, 13, 10]],
  // A mark typed on its own joins the character before it, as a person sees them.
  'a mark typed alone': [
    ['2a', '\u0308', '\r'],
    [0x32, 0x84, 13, 10],
    [0x32, 0x61, ...erase, 0x84, 13, 10],
  ],
  'a mark after ^Z': [
    ['\x1a', '\u0308', '\r'],
    [26, 0x3f, 13, 10],
    [0x5e, 0x5a, 0x3f, 13, 10],
  ],
  'a family of emoji, typed a code point at a time': [
    [...'\u{1F468}\u200d\u{1F469}\u200d\u{1F467}', '\x7f2\r'],
    bytes('2\r\n'),
    [0x3f, ...erase, ...bytes('2\r\n')],
  ],
  'a joiner alone shows nothing': [['2', '\u200d', '\r', '\u200d1\r'], bytes('2\r\n1\r\n'), bytes('2\r\n1\r\n')],
  'one question mark a character': ['\u{1F600}\x7f\u{1F600}\r', [0x3f, 13, 10], [0x3f, ...erase, 0x3f, 13, 10]],
  'a character in two halves': [['\ud83d', '\ude00', '\x7f2\r'], bytes('2\r\n'), [0x3f, ...erase, ...bytes('2\r\n')]],
  'glyphs typed': ['☺╡\u00a0⌂\r', [0x3f, 0xb5, 0xff, 0x7f, 13, 10], [0x3f, 0xb5, 0xff, 0x7f, 13, 10]],
  'lines typed ahead': ['1\r\r2\r', bytes('1\r\n\r\n2\r\n'), bytes('1\r\n\r\n2\r\n')],
};
for (const [name, [keys, read, echoed]] of Object.entries(lines))
  test(`line editing: ${name}`, () => assert.deepEqual(session(keys), { read, echoed }));

// Keys typed ahead are echoed only as each line is read, so that what the
// program writes in between lands on its own line; a read with no line
// there waits for Enter, and takes no more than it asks for.
test('line editing: lines typed ahead wait for their read', async () => {
  const echoed = [];
  const discipline = new LineDiscipline((bytes) => echoed.push(...bytes));
  discipline.type('1');
  discipline.type(LineDiscipline.enter);
  discipline.type('2');
  assert.deepEqual(echoed, []);
  assert.deepEqual([...discipline.read(512)], bytes('1\r\n'));
  assert.deepEqual(echoed, bytes('1\r\n'));
  const waiting = discipline.read(2);
  assert.ok(waits(waiting));
  assert.deepEqual(echoed, bytes('1\r\n2'));
  discipline.type('3');
  discipline.type(LineDiscipline.enter);
  assert.deepEqual([...(await waiting)], bytes('23'));
  assert.deepEqual([...discipline.read(512)], bytes('\r\n'));
});

// Ctrl+C: the read waiting, or the next one, gives the status to end with
// instead of bytes, and ^C is echoed then; a line typed ahead is not read.
test('line editing: Ctrl+C ends the read', async () => {
  const status = { exit: LineDiscipline.interruptedStatus };
  assert.equal(LineDiscipline.interruptedStatus, 0xc000013a | 0);
  const echoed = [];
  const discipline = new LineDiscipline((bytes) => echoed.push(...bytes));
  const waiting = discipline.read(512);
  discipline.type('21');
  discipline.type(LineDiscipline.interrupt);
  assert.deepEqual({ ...(await waiting) }, status);
  assert.deepEqual(echoed, bytes('21^C\r\n'));
  // Typed ahead, before the first read: nothing of it is read or echoed.
  echoed.length = 0;
  const ahead = new LineDiscipline((bytes) => echoed.push(...bytes));
  ahead.type('2');
  ahead.type(LineDiscipline.enter);
  ahead.type(LineDiscipline.interrupt);
  assert.deepEqual({ ...ahead.read(512) }, status);
  assert.deepEqual(echoed, bytes('^C\r\n'));
});

// Bytes written to a grid of `cols` columns that keeps `kept` lines: its
// rows, the cursor's line and cell, the lines dropped.
function grid(written, cols = 80, kept = 1000) {
  const console = new ConsoleGrid(kept);
  console.resize(cols);
  for (const part of [written].flat()) console.write(bytes(part));
  const [row, column] = console.cursorCell();
  const rowsBefore = console.lines
    .slice(0, console.row)
    .reduce((total, _, index) => total + console.rowsOf(index).length, 0);
  return { rows: [...console.rows()], cursor: [rowsBefore + row, column], dropped: console.dropped };
}
const grids = {
  'text and a line end': [['ab\r\ncd'], { rows: ['ab', 'cd'], cursor: [1, 2], dropped: 0 }],
  'empty lines are rows': [['\r\n\r\n\r\n2'], { rows: ['', '', '', '2'], cursor: [3, 1], dropped: 0 }],
  // The cursor past the last cell of a row is at the start of the next.
  'a row filled to its end': [['abcd'], { rows: ['abcd', ''], cursor: [1, 0], dropped: 0 }, 4],
  'a line wraps': [['abcdef'], { rows: ['abcd', 'ef'], cursor: [1, 2], dropped: 0 }, 4],
  'Backspace into the row above': [['abcde\b\b'], { rows: ['abcd', 'e'], cursor: [0, 3], dropped: 0 }, 4],
  'Backspace at the start stays': [['\b\ba'], { rows: ['a'], cursor: [0, 1], dropped: 0 }],
  'a tab to the next stop': [['A\tB'], { rows: ['A       B'], cursor: [0, 9], dropped: 0 }],
  'a tab stops at the row end': [
    ['abcdef\tg'],
    {
      rows: ['abcdefgh', 'g'].map((row, i) => (i ? row : 'abcdef  ')).map((row) => row.trimEnd()),
      cursor: [1, 1],
      dropped: 0,
    },
    8,
  ],
  'the line end keeps the column': [['ab\ncd'], { rows: ['ab', '  cd'], cursor: [1, 4], dropped: 0 }],
  'the bell shows nothing': [['a\x07b'], { rows: ['ab'], cursor: [0, 2], dropped: 0 }],
  // Past the lines kept, the oldest go.
  'the oldest lines dropped': [['1\r\n2\r\n3\r\n4'], { rows: ['3', '4'], cursor: [1, 1], dropped: 2 }, 80, 2],
  'glyphs of code page 437': [['\x84\x01\xdb'], { rows: ['ä☺█'], cursor: [0, 3], dropped: 0 }],
};
for (const [name, [written, expected, cols, kept]] of Object.entries(grids))
  test(`grid: ${name}`, () => assert.deepEqual(grid(written, cols, kept), expected));

test('grid: a narrower width wraps the lines again', () => {
  const console = new ConsoleGrid();
  console.write(bytes('abcdefgh'));
  console.resize(3);
  assert.deepEqual([...console.rows()], ['abc', 'def', 'gh']);
  assert.deepEqual([...console.cursorCell()], [2, 2]);
});

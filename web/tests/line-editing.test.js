// The code page and the line editing under Node, without a browser: every
// byte of code page 437 both ways against the programs' own table, and the keys
// of a line as the program reads them and as the console echoes them.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const page = vm.createContext({});
for (const script of ['cp437.js', 'line-discipline.js'])
  vm.runInContext(fs.readFileSync(path.join(__dirname, '..', script), 'utf8'), page, { filename: script });
const { CodePage437, LineDiscipline } = vm.runInContext('({ CodePage437, LineDiscipline })', page);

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

// Keys typed (in parts, where a list) before the first read, then every line read: what the program
// gets and what the console shows, in bytes.
function session(keys) {
  const echoed = [];
  const discipline = new LineDiscipline((bytes) => echoed.push(...bytes));
  for (const part of [keys].flat()) discipline.type(part);
  const read = [];
  while (discipline.hasInput()) read.push(...discipline.take(512));
  return { read, echoed };
}
const bytes = (text) => [...text].map((character) => character.charCodeAt(0));
const erase = [8, 32, 8];

const lines = {
  'a space typed': ['2 1\r', bytes('2 1\r\n'), bytes('2 1\r\n')],
  Backspace: ['213\x7f2\r', bytes('212\r\n'), [...bytes('213'), ...erase, ...bytes('2\r\n')]],
  'Ctrl-H': ['213\b2\r', bytes('212\r\n'), [...bytes('213'), ...erase, ...bytes('2\r\n')]],
  'Backspace with nothing typed': ['\x7f2\r', bytes('2\r\n'), bytes('2\r\n')],
  'ä takes one cell': ['ä\x7f1\r', bytes('1\r\n'), [0x84, ...erase, ...bytes('1\r\n')]],
  '^Z takes two': ['\x1a\x7f\x1a\r', [26, 13, 10], [0x5e, 0x5a, ...erase, ...erase, 0x5e, 0x5a, 13, 10]],
  'Other control keys do nothing': ['\x01\t\x03\n2\r', bytes('2\r\n'), bytes('2\r\n')],
  'escape sequences dropped whole': [
    '21\x1b[H\x1b[F\x1b[3~\x1b[D\x1bOP\x1b[Z\x1bx\x1b[1;5C\x1b[15~\x1by2\r',
    bytes('212\r\n'),
    bytes('212\r\n'),
  ],
  'Escape at the end': ['2\r\x1b', bytes('2\r\n'), bytes('2\r\n')],
  'composed before the code page': ['a\u0308\r', [0x84, 13, 10], [0x84, 13, 10]],
  'one question mark a character': ['\u{1F600}\x7f\u{1F600}\r', [0x3f, 13, 10], [0x3f, ...erase, 0x3f, 13, 10]],
  'a character in two halves': [['\ud83d', '\ude00', '\x7f2\r'], bytes('2\r\n'), [0x3f, ...erase, ...bytes('2\r\n')]],
  'glyphs typed': ['☺╡\u00a0⌂\r', [0x3f, 0xb5, 0xff, 0x7f, 13, 10], [0x3f, 0xb5, 0xff, 0x7f, 13, 10]],
  'lines typed ahead': ['1\r\r2\r', bytes('1\r\n\r\n2\r\n'), bytes('1\r\n\r\n2\r\n')],
};
for (const [name, [keys, read, echoed]] of Object.entries(lines))
  test(`line editing: ${name}`, () => assert.deepEqual(session(keys), { read, echoed }));

// Keys typed ahead are echoed only as each line is read, so that what the
// program writes in between lands on its own line.
test('line editing: lines typed ahead wait for their read', () => {
  const echoed = [];
  const discipline = new LineDiscipline((bytes) => echoed.push(...bytes));
  discipline.type('1\r2');
  assert.deepEqual(echoed, []);
  assert.ok(discipline.hasInput());
  assert.deepEqual([...discipline.take(512)], bytes('1\r\n'));
  assert.deepEqual(echoed, bytes('1\r\n'));
  assert.ok(!discipline.hasInput());
  assert.deepEqual(echoed, bytes('1\r\n2'));
  let woken = false;
  discipline.nextLine().then(() => (woken = true));
  discipline.type('\r');
  return Promise.resolve().then(() => {
    assert.ok(woken);
    assert.deepEqual([...discipline.take(512)], bytes('2\r\n'));
  });
});

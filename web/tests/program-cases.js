// The rows of tests/program-cases.tsv, the programs' cases, for the page's
// tests: each text a string of its bytes, one character a byte, and what a
// console draws for such bytes.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const context = vm.createContext({});
vm.runInContext(fs.readFileSync(path.join(__dirname, '..', 'cp437.js'), 'utf8'), context);
const CodePage437 = vm.runInContext('CodePage437', context);

const file = path.join(__dirname, '..', '..', 'tests', 'program-cases.tsv');
const escape = /\\(x[0-9A-Fa-f]{2}|[rnt\\])/g;
const escapes = { r: '\r', n: '\n', t: '\t', '\\': '\\' };
const unescape = (field) =>
  field.replace(escape, (_, what) => escapes[what] ?? String.fromCharCode(parseInt(what.slice(1), 16)));

// The rows of `text`, a file of cases; throws at a row not of the file's form.
const parse = (text) =>
  text
    .split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => {
      const fields = line.split('\t');
      if (fields.length !== 6 || line.replace(escape, '').includes('\\') || !/^\d{1,3}$/.test(fields[5]))
        throw new Error(`${file}: the row ${JSON.stringify(line)} is not six fields of the file's form`);
      const [program, input, prompt, output, error] = fields.slice(0, 5).map(unescape);
      return { program, input, prompt, output, error, status: Number(fields[5]) };
    });
const programCases = parse(fs.readFileSync(file, 'latin1'));

// The lines a console draws for `bytes`: code page 437's glyphs, a tab as
// blanks up to the next column of 8, CR LF ending a line.
function shown(bytes) {
  const lines = bytes.split('\r\n').map((line) => {
    let text = '';
    for (const byte of line)
      text += byte === '\t' ? ' '.repeat(8 - (text.length % 8)) : CodePage437.glyph(byte.charCodeAt(0));
    return text;
  });
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

module.exports = { programCases, parse, shown };

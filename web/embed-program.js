// Writes a program's module as a classic script, for the page opened as a
// file, where a browser lets it load scripts but not fetch a .wasm:
//   node embed-program.js NAME MODULE.wasm OUTPUT.js
'use strict';
const fs = require('node:fs');

const [name, wasm, output] = process.argv.slice(2);
const text = fs.readFileSync(wasm).toString('base64');
fs.writeFileSync(output, `(window.consolePrograms ??= {})[${JSON.stringify(name)}] = '${text}';\n`);

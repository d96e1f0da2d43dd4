// Every row of the programs' cases under each runtime that the WASI
// download's README names as giving the same bytes as Node's own WASI, set up
// as the README says: standard output, standard error and the exit status,
// byte for byte. Each program's module is named by an environment variable,
// the program's name in capitals (TOVISK=.../tovisk.wasm).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { programCases } = require('./program-cases.js');

const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');

// Each runtime: its package, and how it runs a module on an input (a
// Buffer) to its standard output and error (strings, one character a byte)
// and its status.
const runtimes = [
  {
    name: '@wasmer/wasi',
    // Input by setStdinBuffer, output by getStdoutBuffer and getStderrBuffer.
    async run(module, input) {
      const { init, WASI } = require('@wasmer/wasi');
      await init();
      const wasi = new WASI({ args: ['program'], env: {} });
      wasi.setStdinBuffer(input);
      await wasi.instantiate(module, {});
      const status = wasi.start();
      return { stdout: latin1(wasi.getStdoutBuffer()), stderr: latin1(wasi.getStderrBuffer()), status };
    },
  },
  {
    name: '@bjorn3/browser_wasi_shim',
    // Standard output and error each a ConsoleStdout whose callback keeps the bytes it gets.
    async run(module, input) {
      const { WASI, File, OpenFile, ConsoleStdout } = await import('@bjorn3/browser_wasi_shim');
      const kept = { stdout: [], stderr: [] };
      const keeping = (stream) => new ConsoleStdout((bytes) => kept[stream].push(Buffer.from(bytes)));
      const wasi = new WASI(['program'], [], [new OpenFile(new File(input)), keeping('stdout'), keeping('stderr')]);
      const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
      const status = wasi.start(instance);
      return { stdout: latin1(Buffer.concat(kept.stdout)), stderr: latin1(Buffer.concat(kept.stderr)), status };
    },
  },
];

// The README names each runtime at the version installed here, so that a
// newer package is not tested under an older one's word.
const readme = fs.readFileSync(path.join(__dirname, '..', '..', 'packaging', 'wasi', 'README'), 'utf8');
const normalized = readme.replace(/\s+/g, ' ');
test('the README names each runtime at the version tested', () => {
  for (const { name } of runtimes) {
    const manifest = path.join(__dirname, '..', 'node_modules', name, 'package.json');
    const { version } = JSON.parse(fs.readFileSync(manifest, 'utf8'));
    assert.ok(normalized.includes(`${name} ${version}`), `packaging/wasi/README does not name ${name} ${version}`);
  }
});

const programs = [...new Set(programCases.map((c) => c.program))];
const modules = new Map();
function moduleOf(program) {
  if (!modules.has(program)) {
    const file = process.env[program.toUpperCase()];
    assert.ok(file, `no module for ${program}: set ${program.toUpperCase()} to its .wasm`);
    modules.set(program, new WebAssembly.Module(fs.readFileSync(file)));
  }
  return modules.get(program);
}

for (const runtime of runtimes)
  test(`every program's cases under ${runtime.name}`, async (t) => {
    for (const program of programs)
      for (const c of programCases.filter((row) => row.program === program))
        await t.test(`${program} ${JSON.stringify(c.input)}`, async () => {
          const got = await runtime.run(moduleOf(program), Buffer.from(c.input, 'latin1'));
          assert.deepEqual(got, { stdout: c.prompt + c.output, stderr: c.error, status: c.status });
        });
  });

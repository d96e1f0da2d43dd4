// Makes the site's page from the page as configured, and a gzipped copy of
// it and of each program's module beside them for servers that serve such
// files:
//   node make-site.js PAGE SITE MODULE.wasm...
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const zlib = require('node:zlib');

const [pageFile, site, ...modules] = process.argv.slice(2);

// Smaller without a minifier's risks: in the style sheet and the scripts
// the comments, blank lines and indentation go, nothing within a line
// changes; the markup stays as written, where blanks can be drawn. A line's
// first `//` starts a comment, as the page's scripts hold no string across
// lines; each script is parsed after, so that a mistake fails the build.
const lean = (text) =>
  text
    .split('\n')
    .map((line) => line.trimStart())
    .filter((line) => line !== '' && !line.startsWith('//'))
    .join('\n');
const minified = (page) =>
  page
    .replace(/(<script>)([\s\S]*?)(<\/script>)/g, (_, open, script, close) => `${open}\n${lean(script)}\n${close}`)
    .replace(/(<style>)([\s\S]*?)(<\/style>)/g, (_, open, style, close) =>
      `${open}\n${lean(style.replace(/\/\*[\s\S]*?\*\//g, ''))}\n${close}`,
    );

const page = minified(fs.readFileSync(pageFile, 'utf8'));
for (const [, script] of page.matchAll(/<script>([\s\S]*?)<\/script>/g)) new vm.Script(script);
// gzip -9 with no name and no time in its header, the same bytes on every build.
const gzipped = (file) => fs.writeFileSync(`${file}.gz`, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
fs.writeFileSync(path.join(site, 'index.html'), page);
for (const file of [path.join(site, 'index.html'), ...modules]) gzipped(file);

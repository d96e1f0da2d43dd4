// Makes the site's page and its service worker from the page as configured
// and the programs' modules, and a gzipped copy of each beside it for
// servers that serve such files:
//   node make-site.js PAGE VERSION WORKER SITE MODULE.wasm...
// The site's version is VERSION and a digest of the page and the modules, so
// that any change to either is a new version for the worker's cache.
'use strict';
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const zlib = require('node:zlib');

const [pageFile, release, workerFile, site, ...modules] = process.argv.slice(2);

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
const digest = crypto.createHash('sha256').update(page);
for (const module of modules) digest.update(fs.readFileSync(module));
const version = `${release}-${digest.digest('hex').slice(0, 12)}`;
if (!page.includes('%site-version%')) throw new Error(`${pageFile}: no %site-version% to fill in`);

const names = modules.map((module) => path.basename(module));
const worker = `'use strict';\nconst siteVersion = '${version}';\nconst siteFiles = ${JSON.stringify([
  './',
  ...names.map((name) => `programs/${name}?v=${version}`),
])};\n${fs.readFileSync(workerFile, 'utf8')}`;

// gzip -9 with no name and no time in its header, the same bytes on every build.
const gzipped = (file) => fs.writeFileSync(`${file}.gz`, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
fs.writeFileSync(path.join(site, 'index.html'), page.replaceAll('%site-version%', version));
fs.writeFileSync(path.join(site, 'service-worker.js'), worker);
for (const file of [path.join(site, 'index.html'), ...modules]) gzipped(file);

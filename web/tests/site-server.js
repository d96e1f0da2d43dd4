// A static file server for the built site on a free loopback port, for the
// tests and the benchmarks; nothing of it runs on the page. A test can make
// a file slow (`slow.set(path, ms)`), fail once (`failOnce.add(path)`) or
// wait until it is let go (`held.add(path)`, then `release()`), change what
// a text file says (`rewrite.set(path, (text) => text)`), serve another
// folder (`root`), or be out of reach (`offline`: every connection dropped),
// and reads what was asked for and not found in `missing`. It serves a
// file's gzipped copy beside it where the browser takes gzip, as servers
// set up for such copies do. `link` ({ latency, bytesPerSecond }) makes it
// a slow link: each answer starts that late and all share the rate.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Resolves to { url, close(), slow, failOnce, missing } once the server listens.
function serve(folder) {
  const site = {
    root: path.resolve(folder),
    slow: new Map(),
    failOnce: new Set(),
    held: new Set(),
    rewrite: new Map(),
    offline: false,
    link: null,
    missing: [],
  };
  let linkFree = 0; // when the slow link has sent all it was given
  let waiting = [];
  site.release = () => {
    site.held.clear();
    for (const answer of waiting) answer();
    waiting = [];
  };
  // Sends `bytes` at the link's rate, shared with every other answer.
  const send = (response, bytes) => {
    if (!site.link) {
      response.end(bytes);
      return;
    }
    const piece = 1024;
    for (let start = 0; start < bytes.length; start += piece) {
      const part = bytes.subarray(start, start + piece);
      linkFree = Math.max(linkFree, performance.now()) + (part.length * 1000) / site.link.bytesPerSecond;
      setTimeout(() => response.write(part), linkFree - performance.now());
    }
    setTimeout(() => response.end(), linkFree - performance.now());
  };
  const server = http.createServer((request, response) => {
    if (site.offline) {
      request.socket.destroy();
      return;
    }
    const root = site.root;
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    if (site.failOnce.delete(name)) {
      response.writeHead(503).end();
      return;
    }
    const rewrite = site.rewrite.get(name);
    const gzip = !rewrite && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '') && fs.existsSync(`${file}.gz`);
    fs.readFile(gzip ? `${file}.gz` : file, (error, bytes) => {
      if (error) {
        site.missing.push(name);
        response.writeHead(404).end();
        return;
      }
      if (rewrite) bytes = Buffer.from(rewrite(bytes.toString()));
      const headers = { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      const answer = () =>
        setTimeout(
          () => {
            response.writeHead(200, headers);
            send(response, bytes);
          },
          (site.slow.get(name) ?? 0) + (site.link?.latency ?? 0),
        );
      if (site.held.has(name)) waiting.push(answer);
      else answer();
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve(
        Object.assign(site, {
          url: `http://127.0.0.1:${server.address().port}/`,
          close: () =>
            new Promise((done) => {
              server.closeAllConnections();
              server.close(done);
            }),
        }),
      );
    });
  });
}

// The browser from the system, headless, as this machine's network is
// closed: no background traffic of its own. `executable` is chromium's or
// firefox-esr's; the page is asked for in English unless a test says else.
function launchOptions(executable) {
  const firefox = path.basename(executable).startsWith('firefox');
  return {
    browser: firefox ? 'firefox' : 'chrome',
    executablePath: executable,
    headless: true,
    defaultViewport: { width: 1280, height: 900 },
    args: firefox
      ? []
      : [
          '--no-sandbox',
          '--disable-gpu',
          '--disable-background-networking',
          '--disable-component-update',
          '--disable-sync',
          '--no-first-run',
          '--lang=en-US',
        ],
    extraPrefsFirefox: {
      'intl.accept_languages': 'en-US',
      'network.captive-portal-service.enabled': false,
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      // Scroll bars that take room, as on most desktops, not drawn over the page.
      'widget.gtk.overlay-scrollbars.enabled': false,
    },
  };
}

module.exports = { serve, launchOptions };

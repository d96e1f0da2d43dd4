// A plain W3C WebDriver client over fetch, for WebKit: WebKitWebDriver
// starts MiniBrowser (on an X server of its own, Xvfb, as it has no headless mode) for each
// session. It offers the few calls of a puppeteer page that the sessions
// use, so that one table runs in all three engines; what only Chromium's
// protocol has (forced colours, its accessibility tree) stays Chromium's.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');

// The key names the sessions press, as WebDriver's code points.
const keys = {
  Backspace: '\ue003',
  Tab: '\ue004',
  Enter: '\ue007',
  Shift: '\ue008',
  Control: '\ue009',
  Alt: '\ue00a',
  Escape: '\ue00c',
  PageUp: '\ue00e',
  PageDown: '\ue00f',
  End: '\ue010',
  Home: '\ue011',
  ArrowLeft: '\ue012',
  ArrowUp: '\ue013',
  ArrowRight: '\ue014',
  ArrowDown: '\ue015',
  Insert: '\ue016',
  Delete: '\ue017',
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xe031 + i)])),
};
const keyOf = (name) => keys[name] ?? name;

const freePort = () =>
  new Promise((resolve) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

// Runs `fn` (its source) in the page with `args`, and gives what it returns
// or throws; a promise it returns is waited for.
const runner = `const [source, args, done] = arguments;
Promise.resolve().then(() => (0, eval)('(' + source + ')')(...args))
  .then((value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error?.stack ?? error) }));`;

class Page {
  constructor(driver, session) {
    this.driver = driver;
    this.session = session;
    this.timeout = 30_000;
    this.keyboard = {
      down: (key) => this.keys([{ type: 'keyDown', value: keyOf(key) }]),
      up: (key) => this.keys([{ type: 'keyUp', value: keyOf(key) }]),
      press: (key) =>
        this.keys([
          { type: 'keyDown', value: keyOf(key) },
          { type: 'keyUp', value: keyOf(key) },
        ]),
      type: (text) =>
        this.keys(
          [...text].flatMap((value) => [
            { type: 'keyDown', value },
            { type: 'keyUp', value },
          ]),
        ),
    };
    this.mouse = {
      move: (x, y) => this.pointer([{ type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' }]),
      down: () => this.pointer([{ type: 'pointerDown', button: 0 }]),
      up: () => this.pointer([{ type: 'pointerUp', button: 0 }]),
    };
  }

  async call(method, path, body) {
    const response = await fetch(`${this.driver.url}/session/${this.session}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(this.timeout + 30_000),
    });
    const { value } = await response.json();
    if (!response.ok) throw new Error(`WebDriver ${path}: ${value?.error}: ${value?.message}`);
    return value;
  }

  keys(actions) {
    return this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  pointer(actions) {
    return this.call('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }],
    });
  }

  setDefaultTimeout(ms) {
    this.timeout = ms;
  }

  async evaluate(fn, ...args) {
    const result = await this.call('POST', '/execute/async', { script: runner, args: [fn.toString(), args] });
    if (result.error) throw new Error(result.error);
    return result.value;
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(
      `(selector, ...args) => {
        const element = document.querySelector(selector);
        if (!element) throw new Error('no ' + selector);
        return (${fn})(element, ...args);
      }`,
      selector,
      ...args,
    );
  }

  async $(selector) {
    return (await this.evaluate((s) => document.querySelector(s) !== null, selector))
      ? new Element(this, selector)
      : null;
  }

  // Waits, frame by frame in the page, until `fn` gives something true.
  async waitForFunction(fn, options, ...args) {
    const found = await this.evaluate(
      `async (timeout, ...args) => {
        const until = performance.now() + timeout;
        while (performance.now() < until) {
          const value = await (${fn})(...args);
          if (value) return true;
          await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        return false;
      }`,
      Math.min(this.timeout, 25_000),
      ...args,
    );
    if (!found) throw new Error(`Waiting for ${fn} failed`);
  }

  async waitForSelector(selector) {
    await this.waitForFunction((s) => document.querySelector(s) !== null, {}, selector);
    return new Element(this, selector);
  }

  async click(selector) {
    await new Element(this, selector).click();
  }

  focus(selector) {
    return this.$eval(selector, (element) => element.focus());
  }

  goto(url) {
    return this.call('POST', '/url', { url });
  }

  goBack() {
    return this.call('POST', '/back', {});
  }

  reload() {
    return this.call('POST', '/refresh', {});
  }

  url() {
    return this.call('GET', '/url');
  }

  async screenshot({ path }) {
    fs.writeFileSync(path, Buffer.from(await this.call('GET', '/screenshot'), 'base64'));
  }

  // The window sized so that the page's viewport is as asked. The page
  // takes a new window size some frames after the driver has answered (on
  // a loaded machine many), so each try waits for that before it measures.
  async setViewport({ width, height }) {
    let rect = { width, height };
    for (let tries = 0; tries < 3; tries++) {
      const before = await this.evaluate(() => [innerWidth, innerHeight]);
      const was = await this.call('GET', '/window/rect');
      const now = await this.call('POST', '/window/rect', rect);
      if (now.width !== was.width || now.height !== was.height)
        await this.waitForFunction((w, h) => innerWidth !== w || innerHeight !== h, {}, ...before);
      const inner = await this.evaluate(() => [innerWidth, innerHeight]);
      if (inner[0] === width && inner[1] === height) return;
      rect = { width: now.width + width - inner[0], height: now.height + height - inner[1] };
    }
  }

  addStyleTag({ content }) {
    return this.evaluate(
      (css) => document.head.append(Object.assign(document.createElement('style'), { textContent: css })),
      content,
    );
  }

  addScriptTag({ path }) {
    return this.evaluate(
      (source) => document.head.append(Object.assign(document.createElement('script'), { textContent: source })),
      fs.readFileSync(path, 'utf8'),
    );
  }
}

// An element, found again by its selector for each call.
class Element {
  constructor(page, selector) {
    this.page = page;
    this.selector = selector;
  }

  evaluate(fn, ...args) {
    return this.page.$eval(this.selector, fn, ...args);
  }

  boundingBox() {
    return this.evaluate((element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    });
  }

  async click({ count = 1 } = {}) {
    const { x, y, width, height } = await this.boundingBox();
    const clicks = Array.from({ length: count }, () => [
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ]).flat();
    await this.page.pointer([
      { type: 'pointerMove', x: Math.round(x + width / 2), y: Math.round(y + height / 2), origin: 'viewport' },
      ...clicks,
    ]);
  }
}

// An X server of its own: Xvfb takes a free display itself and names it
// once it is ready (-displayfd), where xvfb-run -a picks one that looks
// free and may share it with another run's, whose end then takes it away
// (MiniBrowser "cannot open display", the session waited for in vain).
async function display(xvfb) {
  const server = spawn(xvfb, ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    detached: true,
  });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.on('exit', () => reject(new Error(`${xvfb} did not start`)));
  });
  return { name: `:${number}`, close: () => process.kill(-server.pid) };
}

// WebKitWebDriver on a free loopback port, on a display of its own
// (`environment` added to its own and MiniBrowser's); each context is a
// session of its own, a new MiniBrowser with nothing kept from the one before.
async function launch({ driver, browser, xvfb, environment = {} }) {
  const screen = await display(xvfb);
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], {
    stdio: 'ignore',
    detached: true,
    env: { ...process.env, ...environment, DISPLAY: screen.name },
  });
  const url = `http://127.0.0.1:${port}`;
  const ready = async () => {
    try {
      return (await (await fetch(`${url}/status`)).json()).value.ready;
    } catch {
      return false;
    }
  };
  // Ready once it answers, which it does within moments of starting.
  const started = Date.now();
  while (!(await ready())) {
    if (child.exitCode !== null || Date.now() - started > 30_000) throw new Error(`${driver} did not start`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const self = {
    url,
    async createBrowserContext() {
      let page = null;
      return {
        async newPage() {
          // Its own time limit: without a display MiniBrowser never answers.
          const response = await fetch(`${url}/session`, {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({
              capabilities: {
                alwaysMatch: { 'webkitgtk:browserOptions': { binary: browser, args: ['--automation'] } },
              },
            }),
            signal: AbortSignal.timeout(60_000),
          });
          const { value } = await response.json();
          if (!response.ok) throw new Error(`WebDriver session: ${value?.message}`);
          page = new Page(self, value.sessionId);
          await page.setViewport({ width: 1280, height: 900 });
          return page;
        },
        close: () => page?.call('DELETE', ''),
      };
    },
    close() {
      // The driver and the browser it started, then the X server.
      process.kill(-child.pid);
      screen.close();
    },
  };
  return self;
}

module.exports = { launch };

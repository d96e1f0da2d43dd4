// Each program's session on the page, typed as a user types it, in headless
// Chromium or Firefox: the text the console shows and the exit status the
// page gives, and what else a row checks. SITE is the built site,
// SCREENSHOTS the folder for a picture of each session, BROWSER the browser's
// executable (chromium or firefox-esr).
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');
const { serve, launchOptions } = require('./site-server.js');

const pelmoraPrompt = 'Geben Sie den kreisradius ein: ';
const toviskPrompt = 'Geben Sie die Tempreatur in Fahrenheit ein: ';
const area = 'Kreisgfläche beträgt ';
const celsius = 'Entspricht in Celsius: ';
const prompts = { pelmora: pelmoraPrompt, tovisk: toviskPrompt };

// Steps a row takes besides typing text and pressing keys ({Key}, {Control+Key}).
const paste = (text) => (page) => page.evaluate((pasted) => window.consoleView.paste(pasted), text);
const click = (selector) => (page) => page.click(selector);
const waitForPrompt = (program) => (page) =>
  page.waitForFunction((text) => window.consoleView?.rows()[0]?.startsWith(text.trimEnd()), {}, prompts[program]);
const statusText = (page) => page.$eval('#status', (element) => element.textContent);
// No violation at WCAG 2.1 levels A and AA, as axe-core finds them.
const accessible = async (page) => {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ path: require.resolve('axe-core') });
  const violations = await page.evaluate(async () => {
    const found = await window.axe.run(document, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] });
    return found.violations.map(({ id, nodes }) => `${id}: ${nodes.map((node) => node.target).join(', ')}`);
  });
  assert.deepEqual(violations, []);
};
const focused = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.dataset.program);

// Each row: the program, the steps, the console's lines (each wrapped at the
// console's width to compare with its rows; blanks at their ends dropped),
// the exit status, and options: `opened: 'file'` (the page opened as a file,
// not from the server), `viewport`, `slow` (the module arrives this many ms
// late), `failOnce` (the module's first fetch fails), `typeAtOnce` (the
// steps start before the prompt shows), `check(page, site)` after the run.
const sessions = {
  'pelmora 2': ['pelmora', ['2', '{Enter}'], [pelmoraPrompt + '2', area + '12.56636'], 0],
  'pelmora 1e39': [
    'pelmora',
    ['1e39', '{Enter}'],
    [pelmoraPrompt + '1e39', 'Floating point error: Overflow.', 'Abnormal program termination'],
    3,
  ],
  'tovisk 212': ['tovisk', ['212', '{Enter}'], [toviskPrompt + '212', celsius + '100'], 0],
  'tovisk, Backspace': [
    'tovisk',
    ['2134', '{Backspace}', '{Backspace}', '2', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  'tovisk, a space typed ends the number': ['tovisk', ['2 1', '{Enter}'], [toviskPrompt + '2 1', celsius + '-16'], 0],
  'tovisk, Ctrl-H is Backspace': [
    'tovisk',
    ['213', '{Control+h}', '2', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  // ä takes one cell: one Backspace takes it, and nothing of the prompt.
  'tovisk, Backspace over ä': [
    'tovisk',
    ['ä', '{Backspace}', '212', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  // Keys the line editing does not act on leave nothing of their escape
  // sequences in the line.
  'tovisk, keys that do nothing': [
    'tovisk',
    ['21', '{Home}', '{End}', '{Delete}', '{ArrowLeft}', '{F1}', '{Escape}', '{Alt+x}', '{Insert}', '2', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  // The line wraps at the console's width; Backspace goes back into the row above.
  'pelmora, Backspace across rows': [
    'pelmora',
    ['1'.repeat(50), '{Backspace}', '{Backspace}', '{Backspace}', 'e-40', '{Enter}'],
    [pelmoraPrompt + '1'.repeat(47) + 'e-40', area + '3.878506e+12'],
    0,
  ],
  'pelmora, Backspace over ^Z': [
    'pelmora',
    ['{Control+z}', '{Backspace}', '2', '{Enter}'],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
  // Byte 26 ends the input: 5 is read, the 0 after it never is.
  'tovisk, Ctrl-Z': [
    'tovisk',
    ['5', '{Control+z}', '0', '{Enter}'],
    [toviskPrompt + '5^Z0', celsius + '-15'],
    0,
  ],
  'pelmora, Ctrl-Z first': ['pelmora', ['{Control+z}', '2', '{Enter}'], [pelmoraPrompt + '^Z2', area + '0'], 0],
  'tovisk, empty lines first': [
    'tovisk',
    ['{Enter}', '   ', '{Enter}', '212', '{Enter}'],
    [toviskPrompt.trimEnd(), '', '212', celsius + '100'],
    0,
  ],
  // Typed in Unicode, read in code page 437: ä is byte 132, € has none.
  'pelmora, Unicode': ['pelmora', ['€ä', '{Enter}'], [pelmoraPrompt + '?ä', area + '0'], 0],
  // One character outside the code page, one question mark, one Backspace.
  'pelmora, an emoji': ['pelmora', ['😀', '{Backspace}', '2', '{Enter}'], [pelmoraPrompt + '2', area + '12.56636'], 0],
  'pelmora, ä pasted decomposed': ['pelmora', [paste('a\u0308\r')], [pelmoraPrompt + 'ä', area + '0'], 0],
  // The lines of a paste are echoed as they are read: the one after the
  // number never is, and the result has its own line.
  'pelmora, lines pasted': [
    'pelmora',
    [paste('\r\n\r\n 3\r\n4')],
    [pelmoraPrompt.trimEnd(), '', ' 3', area + '28.274311'],
    0,
  ],
  // The number wraps at 16 bits: 29127 °F.
  '10,000 digits pasted': [
    'tovisk',
    [paste(`${'1'.repeat(10_000)}\r`)],
    [toviskPrompt + '1'.repeat(10_000), celsius + '16163'],
    0,
  ],
  quandel: ['quandel', [], ['var1+10 ist 30'], 0],
  brisolt: ['brisolt', [], ['A       B'], 0],
  'tovisk 212, the page opened as a file': [
    'tovisk',
    ['212', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { opened: 'file' },
  ],
  // Keys typed while the module is still on its way wait for the read.
  'pelmora, typed while loading': [
    'pelmora',
    [
      async (page) => assert.match(await statusText(page), /^Loading pelmora/),
      async (page) => assert.match(await page.$eval('#console', (box) => box.dataset.loading), /^Loading pelmora/),
      '2',
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
    { slow: 1500, typeAtOnce: true },
  ],
  // A failed fetch is named, and tried again.
  'tovisk, the module fails once': [
    'tovisk',
    [
      (page) => page.waitForSelector('#status[data-state="failed"]'),
      async (page) => assert.match(await statusText(page), /^tovisk could not be started: .*503/),
      click('#again'),
      waitForPrompt('tovisk'),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { failOnce: true, typeAtOnce: true },
  ],
  // Tab and Shift+Tab leave the console: to brisolt's button, and back.
  'keyboard alone, out of the console and back': [
    'pelmora',
    [
      '{Shift+Tab}',
      async (page) => assert.equal(await focused(page), 'brisolt'),
      '{Enter}',
      (page) => page.waitForSelector('#status[data-status]'),
      async (page) => assert.equal(await focused(page), 'console-input'),
      '{Tab}',
      async (page) => assert.equal(await focused(page), 'again'),
      '{Enter}',
    ],
    ['A       B'],
    0,
  ],
  // The live region holds the prompt and the result as they come.
  'tovisk, read out': [
    'tovisk',
    ['212', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
    {
      async check(page) {
        const spoken = await page.$eval('[role="log"]', (log) => [...log.children].map((line) => line.textContent));
        assert.deepEqual(spoken, [toviskPrompt.trimEnd(), celsius + '100']);
      },
    },
  ],
  'tovisk, accessible loaded and after the run': [
    'tovisk',
    [accessible, '212', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { check: accessible },
  ],
  // A phone: fewer columns, the page as wide as the screen.
  'pelmora on a phone': [
    'pelmora',
    ['2', '{Enter}'],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
    {
      viewport: { width: 390, height: 844, isMobile: true, hasTouch: true },
      async check(page) {
        const { cols, wide, scrolled } = await page.evaluate(() => ({
          cols: window.consoleView.cols,
          wide: document.documentElement.scrollWidth,
          scrolled: document.getElementById('screen').scrollWidth - document.getElementById('screen').clientWidth,
        }));
        assert.ok(cols >= 30 && cols < 80, `${cols} columns`);
        assert.ok(wide <= 390, `the page is ${wide} px wide`);
        assert.equal(scrolled, 0);
      },
    },
  ],
  // Ctrl+C copies the result selected on the screen.
  'pelmora, the result copied': [
    'pelmora',
    ['2', '{Enter}'],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
    {
      async check(page) {
        await page.evaluate(() => {
          document.addEventListener('copy', () => (window.copied = document.getSelection().toString()));
        });
        const line = await page.$('#screen > div:nth-child(2)');
        await line.click({ count: 3 });
        await page.keyboard.down('Control');
        await page.keyboard.press('c', { commands: ['copy'] });
        await page.keyboard.up('Control');
        assert.equal((await page.evaluate(() => window.copied))?.trim(), area + '12.56636');
      },
    },
  ],
  // A program chosen is a step in the history; the language chosen is kept.
  'Back, and the language kept': [
    'pelmora',
    [click('[data-program="tovisk"]'), waitForPrompt('tovisk'), (page) => page.goBack(), waitForPrompt('pelmora')],
    [pelmoraPrompt.trimEnd()],
    null,
    {
      async check(page) {
        assert.equal(new URL(page.url()).hash, '#pelmora');
        await page.click('#language');
        await page.reload();
        await waitForPrompt('pelmora')(page);
        assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
        assert.equal(await page.$eval('#again', (again) => again.textContent), 'Noch einmal');
      },
    },
  ],
};

let site;
let browser;
before(async () => {
  site = await serve(process.env.SITE);
  browser = await puppeteer.launch(launchOptions(process.env.BROWSER));
});
after(async () => {
  await browser?.close();
  await site?.close();
});

async function press(page, key) {
  const keys = key.split('+');
  const modifiers = keys.slice(0, -1);
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
}

// The expected lines as the console's rows: each wrapped at its width.
const asRows = (lines, cols) =>
  lines.flatMap((line) => {
    const rows = [];
    for (let start = 0; start < Math.max(line.length, 1); start += cols) rows.push(line.slice(start, start + cols));
    return rows.map((row) => row.replace(/ +$/, ''));
  });

for (const [name, [program, steps, expected, expectedStatus, options = {}]] of Object.entries(sessions)) {
  test(name, async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.setDefaultTimeout(10_000);
    site.missing.length = 0;
    site.slow.clear();
    site.failOnce.clear();
    if (options.slow) site.slow.set(`/programs/${program}.wasm`, options.slow);
    if (options.failOnce) site.failOnce.add(`/programs/${program}.wasm`);
    try {
      if (options.viewport) await page.setViewport(options.viewport);
      const address = options.opened === 'file' ? pathToFileURL(path.join(process.env.SITE, 'index.html')).href : site.url;
      await page.goto(`${address}#${program}`);
      // Typed once the program waits for input, as a user would.
      if (!options.typeAtOnce && prompts[program]) await waitForPrompt(program)(page);
      for (const step of steps) {
        if (typeof step === 'function') await step(page);
        else if (step.startsWith('{')) await press(page, step.slice(1, -1));
        else await page.keyboard.type(step);
      }
      let status = null;
      if (expectedStatus !== null) {
        // The page gives the status once the console has drawn all the output.
        const element = await page.waitForSelector('#status[data-status]');
        status = Number(await element.evaluate((output) => output.dataset.status));
      }
      const { rows, cols } = await page.evaluate(() => ({ rows: window.consoleView.rows(), cols: window.consoleView.cols }));
      while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
      fs.mkdirSync(process.env.SCREENSHOTS, { recursive: true });
      await page.screenshot({ path: path.join(process.env.SCREENSHOTS, `${name.replace(/\W+/g, '-')}.png`) });
      assert.deepEqual(rows, asRows(expected, cols));
      assert.equal(status, expectedStatus);
      await options.check?.(page, site);
      assert.deepEqual(site.missing, []);
    } finally {
      await context.close();
    }
  });
}

// Each program's session on the page in headless Chromium, typed as a user
// types it: the text the terminal shows and the exit status the page gives.
// SITE is the built site, SCREENSHOTS the folder for a picture of each
// session, CHROMIUM the browser.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');
const { serve, chromiumArguments } = require('./site-server.js');

const pelmoraPrompt = 'Geben Sie den kreisradius ein: ';
const toviskPrompt = 'Geben Sie die Tempreatur in Fahrenheit ein: ';
const area = 'Kreisgfläche beträgt ';
const celsius = 'Entspricht in Celsius: ';

// Each row: the program, the keys (text typed as it is, or a key name in
// braces), the terminal's lines (blanks at their ends dropped), the exit
// status, and 'file' where the page is opened as a file, not from a server.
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
  // Typed in Unicode, read in code page 437: ä is byte 132, € has no byte.
  'pelmora, Unicode': ['pelmora', ['€ä', '{Enter}'], [pelmoraPrompt + '?ä', area + '0'], 0],
  quandel: ['quandel', [], ['var1+10 ist 30'], 0],
  brisolt: ['brisolt', [], ['A       B'], 0],
  'tovisk 212, the page opened as a file': [
    'tovisk',
    ['212', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
    'file',
  ],
};

let server;
let browser;
before(async () => {
  server = await serve(process.env.SITE);
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM, args: chromiumArguments });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// The terminal's lines, as the screen shows them.
function screenText(page) {
  return page.evaluate(() => {
    const buffer = window.consoleTerminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i++)
      lines.push(
        buffer
          .getLine(i)
          .translateToString()
          .replace(/ +$/, ''),
      );
    while (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
    return lines;
  });
}

for (const [name, [program, keys, expected, expectedStatus, opened]] of Object.entries(sessions)) {
  test(name, async () => {
    const context = await browser.newContext({ locale: 'en-US' });
    const page = await context.newPage();
    page.setDefaultTimeout(10_000);
    try {
      const site = opened === 'file' ? pathToFileURL(path.join(process.env.SITE, 'index.html')).href : server.url;
      await page.goto(`${site}#${program}`);
      // Typed once the program waits for input, as a user would.
      const prompt = { pelmora: pelmoraPrompt, tovisk: toviskPrompt }[program];
      if (prompt)
        await page.waitForFunction(
          (text) => window.consoleTerminal?.buffer.active.getLine(0)?.translateToString().startsWith(text),
          prompt,
        );
      for (const key of keys) {
        if (key.startsWith('{')) await page.keyboard.press(key.slice(1, -1));
        else await page.keyboard.type(key);
      }
      // The page gives the status once the terminal has drawn all the output.
      const status = await page.locator('#status[data-status]').getAttribute('data-status');
      const screen = await screenText(page);
      fs.mkdirSync(process.env.SCREENSHOTS, { recursive: true });
      await page.screenshot({ path: path.join(process.env.SCREENSHOTS, `${name.replace(/\W+/g, '-')}.png`) });
      assert.deepEqual(screen, expected);
      assert.equal(Number(status), expectedStatus);
    } finally {
      await context.close();
    }
  });
}

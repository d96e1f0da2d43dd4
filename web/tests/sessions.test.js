// Each program's session on the page, typed as a user types it, in headless
// Chromium or Firefox, or in WebKit's MiniBrowser: the rows the screen draws (their text, their boxes,
// the cursor's box, scrolled into view), the exit status the page gives,
// and what else a row checks: the accessibility tree, focus, copied text.
// SITE is the built site, SCREENSHOTS the folder for a picture of each
// session, BROWSER the browser's executable (chromium or firefox-esr), or
// WebKitWebDriver, with MINIBROWSER and XVFB beside it.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');
const { serve, launchOptions } = require('./site-server.js');
const webdriver = require('./webdriver.js');
const { programCases, shown } = require('./program-cases.js');

// Each program's prompt, as its cases give it.
const prompts = Object.fromEntries(programCases.filter((c) => c.prompt).map((c) => [c.program, shown(c.prompt)[0]]));
const pelmoraPrompt = prompts.pelmora;
const toviskPrompt = prompts.tovisk;
const area = 'Kreisgfläche beträgt ';
const celsius = 'Entspricht in Celsius: ';
const engine =
  { firefox: 'firefox', WebKitWebDriver: 'webkit' }[path.basename(process.env.BROWSER).split('-')[0]] ?? 'chromium';
const chromium = engine === 'chromium';

// What the screen draws, read off the page: each row's text (blanks at its
// end dropped), what is wrong with the rows' boxes (a row with no height, a
// row past the screen's edge, cells not all one width), where the cursor's
// box is (row and column, counted from the boxes), and whether it is in
// sight; `cols` is how many columns the screen's width holds.
async function drawn(page) {
  return page.evaluate(async () => {
    // Read once the screen is settled: the same in two frames in a row (a
    // new width is fitted, drawn and scrolled to in the frames after it).
    const read = () => {
      const screen = document.getElementById('screen');
      const lines = document.getElementById('rows');
      const content = lines.getBoundingClientRect();
      const height = parseFloat(getComputedStyle(lines).lineHeight);
      const cursor = lines.querySelector('.cursor');
      const probe = document.createElement('span');
      probe.textContent = '0'.repeat(40);
      lines.append(probe);
      const cell = probe.getBoundingClientRect().width / 40;
      probe.remove();
      const rows = [];
      const problems = [];
      let cursorAt = null;
      for (const line of lines.children) {
        const box = line.getBoundingClientRect();
        // Each character's text node and offset, to put a range over each row.
        const characters = [];
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode())
          for (let i = 0; i < node.data.length; i++) characters.push([node, i]);
        const texts = line.textContent.split('\n');
        if (Math.round(box.height / height) !== texts.length)
          problems.push(
            `row ${rows.length} (${JSON.stringify(texts[0])}): ${texts.length} rows drawn ${box.height} px high`,
          );
        let start = 0;
        for (const text of texts) {
          const name = `row ${rows.length} (${JSON.stringify(text.slice(0, 20))})`;
          // Where its first character starts and its last one (not a blank) ends.
          const last = text.replace(/ +$/, '').length - 1;
          if (last >= 0) {
            const box = (index) => {
              const range = document.createRange();
              const [node, offset] = characters[start + index];
              range.setStart(node, offset);
              range.setEnd(node, offset + 1);
              // Its glyph's box (WebKit adds an empty one at the end of the row before).
              return [...range.getClientRects()].filter((rect) => rect.width > 0).at(-1);
            };
            const { left } = box(0);
            const { right } = box(last);
            if (right > content.right + 0.5)
              problems.push(`${name} ends ${right - content.right} px past the screen's edge`);
            if (Math.abs(left - content.left) > 0.5) problems.push(`${name} starts ${left - content.left} px in`);
            if (Math.abs(right - left - (last + 1) * cell) > 1)
              problems.push(`${name}: ${right - left} px for ${last + 1} cells of ${cell} px`);
          }
          rows.push(text.replace(/ +$/, ''));
          start += text.length + 1;
        }
        if (cursor && line.contains(cursor)) {
          const box = cursor.getBoundingClientRect();
          const row = rows.length - texts.length + Math.round((box.top - line.getBoundingClientRect().top) / height);
          cursorAt = { row, column: Math.round((box.left - content.left) / cell), width: box.width };
          const visible = screen.getBoundingClientRect();
          const bottom = visible.top + screen.clientTop + screen.clientHeight;
          cursorAt.inSight = box.top >= visible.top - 0.5 && box.bottom <= bottom + 0.5;
        }
      }
      return { rows, problems, cursor: cursorAt, cols: Math.floor(content.width / cell), cell };
    };
    let last = null;
    for (let frames = 0; frames < 100; frames++) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const now = read();
      if (JSON.stringify(now) === JSON.stringify(last)) break;
      last = now;
    }
    return last;
  });
}

// The drawn rows, as a row expects them: its lines wrapped at `cols`, the
// cursor's box one cell wide after the last text drawn, and in sight.
async function assertDrawn(page, expected, cols) {
  const screen = await drawn(page);
  const { rows, problems, cursor } = screen;
  const width = cols ?? Math.min(80, screen.cols);
  assert.deepEqual(problems, []);
  if (cursor) {
    // The rows after the cursor's are empty, and its row has nothing drawn after it.
    assert.ok(
      rows.slice(cursor.row + 1).every((row) => row === ''),
      `rows after the cursor: ${rows.slice(cursor.row + 1)}`,
    );
    assert.ok(
      rows[cursor.row].length <= cursor.column,
      `the cursor at ${cursor.column} in ${JSON.stringify(rows[cursor.row])}`,
    );
    assert.ok(cursor.inSight, 'the cursor is scrolled out of sight');
    assert.ok(Math.abs(cursor.width - screen.cell) < 0.5, `the cursor ${cursor.width} px wide`);
  }
  // Blank rows at the end are the same as none, but for the cursor's.
  const trimmed = (list) => {
    const copy = [...list];
    while (copy.length > 0 && copy[copy.length - 1] === '') copy.pop();
    return copy;
  };
  const wanted = asRows(expected, width);
  assert.deepEqual(trimmed(rows), trimmed(wanted));
  if (wanted.at(-1) === '') assert.equal(cursor?.row, wanted.length - 1, 'the cursor on the last row expected');
  return screen;
}

// The expected lines as the console's rows: each wrapped at its width.
const asRows = (lines, cols) =>
  lines.flatMap((line) => {
    const rows = [];
    for (let start = 0; start < Math.max(line.length, 1); start += cols) rows.push(line.slice(start, start + cols));
    return rows.map((row) => row.replace(/ +$/, ''));
  });

// Steps a row takes besides typing text and pressing keys ({Key}, {Control+Key}).
const input = '#console-input';
// Text pasted as a person pastes it: copied from a field of the test's own,
// then Ctrl+V in the console.
const paste = (text) => async (page) => {
  await page.evaluate((copied) => {
    const field = document.createElement('textarea');
    field.id = 'clipboard-check';
    field.value = copied;
    document.body.append(field);
    field.select();
  }, text);
  await copy(page);
  await page.$eval('#clipboard-check', (field) => field.remove());
  await page.focus(input);
  await press(page, 'Control+v');
};
const click = (selector) => (page) => page.click(selector);
// The prompt drawn and the console's input focused, as a person sees both
// before typing (a late autofocus comes after the first frame).
const waitForPrompt = (program) => (page) =>
  page.waitForFunction(
    (text) =>
      document.querySelector('#rows > div')?.textContent.replaceAll('\n', '').startsWith(text.trimEnd()) &&
      document.activeElement?.id === 'console-input',
    {},
    prompts[program],
  );
const statusText = (page) => page.$eval('#status', (element) => element.textContent);
// The screen as drawn now, mid-session.
const drawnNow = (lines) => (page) => assertDrawn(page, lines);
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
const scrolled = (page) =>
  page.$eval('#screen', async (screen) => {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    return { top: screen.scrollTop, end: screen.scrollHeight - screen.clientHeight };
  });
const rowHeight = (page) => page.$eval('#rows', (rows) => parseFloat(getComputedStyle(rows).lineHeight));
// What the clipboard holds: pasted with Ctrl+V into a field of the test's own.
// The focus and the selection are as they were after.
async function clipboard(page) {
  const back = await page.evaluate(() => {
    const selection = document.getSelection();
    window.selectedBefore = selection.rangeCount > 0 ? selection.getRangeAt(0).cloneRange() : null;
    return document.activeElement?.id;
  });
  await page.evaluate(() => {
    const field = document.createElement('textarea');
    field.id = 'clipboard-check';
    document.body.append(field);
    field.focus();
  });
  await press(page, 'Control+v');
  const text = await page.$eval('#clipboard-check', (field) => field.value);
  await page.$eval('#clipboard-check', (field) => field.remove());
  if (back) await page.focus(`#${back}`);
  await page.evaluate(() => {
    document.getSelection().removeAllRanges();
    if (window.selectedBefore) document.getSelection().addRange(window.selectedBefore);
  });
  return text;
}
const copy = (page) => press(page, 'Control+c');
// The names and values a screen reader finds, in document order: Chromium's
// accessibility tree, or the page's visible and not hidden text elsewhere.
async function spokenTexts(page) {
  if (chromium) {
    const texts = [];
    const walk = (node) => {
      if (node.role === 'StaticText' || node.role === 'textbox') texts.push(node.name || node.value || '');
      for (const child of node.children ?? []) walk(child);
    };
    walk(await page.accessibility.snapshot({ interestingOnly: false }));
    return texts;
  }
  return page.evaluate(() => {
    const texts = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode())
      if (!node.parentElement.closest('[aria-hidden="true"], [hidden], script, style')) texts.push(node.data);
    return texts;
  });
}
// The style of WCAG 2.1's text spacing, as a reader's own style sheet puts it.
const textSpacing = `* { line-height: 1.5 !important; letter-spacing: .12em !important; word-spacing: .16em !important; }
p { margin-bottom: 2em !important; }`;
// A phone's keyboard or an input method: text being composed (each step
// shown in the input, as such a keyboard shows it), then given; Backspace as
// an input event.
const composing = (steps) => (page) =>
  page.$eval(
    input,
    (element, steps) => {
      window.composedOn = element.value;
      element.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
      for (const step of steps) {
        element.value = window.composedOn + step;
        element.dispatchEvent(
          new InputEvent('input', { data: step, inputType: 'insertCompositionText', isComposing: true }),
        );
      }
    },
    steps,
  );
const composed = (text) => (page) =>
  page.$eval(
    input,
    (element, text) => {
      element.value = window.composedOn + text;
      element.dispatchEvent(new CompositionEvent('compositionend', { data: text }));
    },
    text,
  );
const phoneBackspace = (page) =>
  page.$eval(input, (element) => {
    const event = new InputEvent('beforeinput', {
      inputType: 'deleteContentBackward',
      cancelable: true,
      bubbles: true,
    });
    if (element.dispatchEvent(event)) {
      element.value = element.value.slice(0, -1);
      element.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
    }
  });

// The page's viewport, and touch points where it asks for them. For Firefox,
// puppeteer's setViewport also sends emulation.setScreenOrientationOverride,
// which firefox-esr 140 lacks; no row needs the orientation, so Firefox gets
// the viewport alone (browsingContext.setViewport, which 140 has too), and
// the touch points where it has emulation.setTouchOverride (from the next
// page loaded). Firefox takes no isMobile over BiDi.
async function setViewport(page, viewport) {
  if (engine !== 'firefox') return page.setViewport(viewport);
  const context = page.mainFrame().browsingContext;
  await context.setViewport({ viewport: { width: viewport.width, height: viewport.height } });
  if (!viewport.hasTouch) return;
  try {
    await context.setTouchOverride(1);
  } catch (error) {
    if (!/unknown command|unsupported operation/.test(error.message)) throw error;
    console.log(`skipped: emulation.setTouchOverride, which ${await page.browser().version()} lacks`);
  }
}

// Each row: the program, the steps, the console's lines (each wrapped at the
// console's width to compare with its rows; blanks at their ends dropped),
// the exit status, and options: `opened: 'file'` (the page opened as a file,
// not from the server), `viewport`, `style` (a reader's style sheet), `slow`
// (the module arrives this many ms late), `failOnce` (the module's first
// fetch fails), `typeAtOnce` (the steps start before the prompt shows),
// `held` (the program whose module waits for `site.release()`), `languages` (the
// browser's), `only` (the engines it runs in), `check(page, site)` after
// the run; a step is text, keys or a function of the page and the site.
// First the rows of tests/program-cases.tsv the console can take: a program
// that reads nothing run without keys, one that asks given its input where
// that is one line of plain characters, typed with Enter and echoed after
// the prompt.
const caseSessions = {};
for (const c of programCases) {
  const typed = c.prompt === '' ? '' : /^[ -z|~]+\n$/.test(c.input) ? c.input.slice(0, -1) : null;
  if (typed === null) continue;
  const name = `${c.program} ${typed}`.trim();
  const steps = typed ? [typed, '{Enter}'] : [];
  const lines = shown(c.prompt + (typed ? `${typed}\r\n` : '') + c.output + c.error);
  caseSessions[name in caseSessions ? `${name}, case ${Object.keys(caseSessions).length + 1}` : name] = [
    c.program,
    steps,
    lines,
    c.status,
  ];
}
// The page's last program, which Shift+Tab from the console reaches, and the
// first of its cases a console can take.
const lastProgram = [
  ...fs.readFileSync(path.join(process.env.SITE, 'index.html'), 'utf8').matchAll(/data-program="([^"]+)"/g),
].map((match) => match[1]).at(-1);
const [, lastSteps, lastLines, lastStatus] = Object.values(caseSessions).find(([program]) => program === lastProgram);
const sessions = {
  ...caseSessions,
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
  // Keys the line editing does not act on leave nothing in the line.
  'tovisk, keys that do nothing': [
    'tovisk',
    ['21', '{Home}', '{End}', '{Delete}', '{ArrowLeft}', '{F1}', '{Escape}', '{Alt+x}', '{Insert}', '2', '{Enter}'],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  // The browser's own keys are the browser's: the console prevents none of them.
  "the browser's keys": [
    'tovisk',
    [
      (page) =>
        page.evaluate(() => {
          // Seen after the console's handler, and then kept from the browser.
          window.prevented = [];
          window.recorder = (event) => {
            if (event.defaultPrevented) window.prevented.push(event.key);
            event.preventDefault();
          };
          window.addEventListener('keydown', window.recorder);
        }),
      ...['F3', 'F5', 'F6', 'F11', 'Control+f', 'Control+p', 'Control+l'].map((key) => `{${key}}`),
      async (page) =>
        assert.deepEqual(
          await page.evaluate(() => {
            window.removeEventListener('keydown', window.recorder);
            return window.prevented;
          }),
          [],
        ),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  // The line wraps at the console's width; Backspace goes back into the row above.
  'pelmora, Backspace across rows': [
    'pelmora',
    [
      '1'.repeat(50),
      '{Backspace}{Backspace}{Backspace}',
      drawnNow([pelmoraPrompt + '1'.repeat(47)]),
      'e-40',
      '{Enter}',
    ],
    [pelmoraPrompt + '1'.repeat(47) + 'e-40', area + '3.878506e+12'],
    0,
  ],
  // The row full to its last cell: the cursor at the start of the next.
  'pelmora, a row filled to its end': [
    'pelmora',
    ['0'.repeat(48), '2', drawnNow([pelmoraPrompt + '0'.repeat(48) + '2', '']), '{Enter}'],
    [pelmoraPrompt + '0'.repeat(48) + '2', area + '12.56636'],
    0,
  ],
  'pelmora, Backspace over ^Z': [
    'pelmora',
    ['{Control+z}', '{Backspace}', '2', '{Enter}'],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
  // Byte 26 ends the input: 5 is read, the 0 after it never is.
  'tovisk, Ctrl-Z': ['tovisk', ['5', '{Control+z}', '0', '{Enter}'], [toviskPrompt + '5^Z0', celsius + '-15'], 0],
  'pelmora, Ctrl-Z first': ['pelmora', ['{Control+z}', '2', '{Enter}'], [pelmoraPrompt + '^Z2', area + '0'], 0],
  'tovisk, empty lines first': [
    'tovisk',
    ['{Enter}', '   ', '{Enter}', '212', '{Enter}'],
    [toviskPrompt.trimEnd(), '', '212', celsius + '100'],
    0,
  ],
  // Each empty line a row high: the cursor goes down a row an Enter, and
  // the result comes after them all.
  'pelmora, 40 empty lines': [
    'pelmora',
    [
      '{Enter}',
      '{Enter}',
      '{Enter}',
      drawnNow([pelmoraPrompt.trimEnd(), '', '', '']),
      ...Array(37).fill('{Enter}'),
      '2',
      '{Enter}',
    ],
    [pelmoraPrompt.trimEnd(), ...Array(39).fill(''), '2', area + '12.56636'],
    0,
  ],
  // Past 1,000 lines the oldest go, and the end is in sight.
  'pelmora, 1,100 empty lines': [
    'pelmora',
    [paste(`${'\r'.repeat(1100)}2\r`)],
    [...Array(997).fill(''), '2', area + '12.56636'],
    0,
  ],
  // Typed in Unicode, read in code page 437: ä is byte 132, € has none.
  'pelmora, Unicode': ['pelmora', ['€ä', '{Enter}'], [pelmoraPrompt + '?ä', area + '0'], 0],
  // One character outside the code page, one question mark, one Backspace.
  'pelmora, an emoji': ['pelmora', ['😀', '{Backspace}', '2', '{Enter}'], [pelmoraPrompt + '2', area + '12.56636'], 0],
  // A character as a person sees it is one: a mark typed after its letter
  // joins it, a family of emoji is one, a joiner alone is none.
  'pelmora, a mark typed alone': ['pelmora', ['2a', '\u0308', '{Enter}'], [pelmoraPrompt + '2ä', area + '12.56636'], 0],
  'pelmora, a family of emoji': [
    'pelmora',
    ['\u{1F468}\u200d\u{1F469}\u200d\u{1F467}', '{Backspace}', '2\u200d', '{Enter}'],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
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
  // What is copied comes in again with Ctrl+V and Shift+Insert, once each.
  'pelmora, copied and pasted back': [
    'pelmora',
    [
      '2',
      (page) =>
        page.evaluate(() => {
          const row = document.querySelector('#rows > div');
          const text = [...row.childNodes].find((node) => node.nodeType === Node.TEXT_NODE && node.data.endsWith('2'));
          document.getSelection().setBaseAndExtent(text, text.data.length - 1, text, text.data.length);
        }),
      copy,
      '{Backspace}',
      '{Control+v}',
      // WebKitGTK's own text fields take no Shift+Insert either.
      ...(engine === 'webkit' ? [] : ['{Backspace}', '{Shift+Insert}']),
      async (page) => assert.equal(await page.$eval(input, (field) => field.value), '2'),
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
  // Letters and words spaced wider, as a reader may set them: the columns
  // are measured again, fewer fit, and every blank is a cell.
  'pelmora, text spaced wider': [
    'pelmora',
    ['1'.repeat(47), 'e-40', '{Enter}'],
    [pelmoraPrompt + '1'.repeat(47) + 'e-40', area + '3.878506e+12'],
    0,
    {
      style: textSpacing,
      async check(page) {
        const { cols } = await drawn(page);
        assert.ok(cols < 80, `${cols} columns`);
      },
    },
  ],
  'brisolt, text spaced wider': ['brisolt', [], ['A       B'], 0, { style: textSpacing, check: accessible }],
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
      async (page) => assert.match(await page.$eval('#notice', (notice) => notice.innerText), /^Loading pelmora/),
      '2',
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
    { slow: 1500, typeAtOnce: true },
  ],
  // A failed fetch is named on the console, which no longer looks ready:
  // no cursor, and the focus on the button that tries again.
  'tovisk, the module fails once': [
    'tovisk',
    [
      (page) => page.waitForSelector('#status[data-state="failed"]'),
      async (page) => assert.match(await statusText(page), /^tovisk could not be loaded: the server did not send it/),
      async (page) => {
        const { notice, inside } = await page.$eval('#notice', (element) => {
          const box = element.getBoundingClientRect();
          const screen = document.getElementById('screen').getBoundingClientRect();
          return {
            notice: element.innerText,
            inside: box.top >= screen.top && box.bottom <= screen.bottom && box.height > 0,
          };
        });
        assert.match(notice, /^tovisk could not be loaded: the server did not send it/);
        assert.ok(inside, 'the error is on the console');
        assert.equal(await page.$('#rows .cursor'), null);
        assert.equal(await focused(page), 'again');
      },
      click('#again'),
      waitForPrompt('tovisk'),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { failOnce: true, typeAtOnce: true },
  ],
  // A program chosen while another loads: only the one chosen last runs,
  // however the loads end (both runs of tovisk wait for its one module).
  'tovisk chosen again while it loads': [
    'pelmora',
    [
      click('[data-program="tovisk"]'),
      click('[data-program="pelmora"]'),
      waitForPrompt('pelmora'),
      click('[data-program="tovisk"]'),
      (_, site) => site.release(),
      waitForPrompt('tovisk'),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { held: 'tovisk' },
  ],
  // Tab and Shift+Tab leave the console: to brisolt's button, and back.
  'keyboard alone, out of the console and back': [
    'pelmora',
    [
      '{Shift+Tab}',
      async (page) => assert.equal(await focused(page), lastProgram),
      '{Enter}',
      ...(prompts[lastProgram] ? [waitForPrompt(lastProgram)] : []),
      ...lastSteps,
      (page) => page.waitForSelector('#status[data-status]'),
      async (page) => assert.equal(await focused(page), 'console-input'),
      '{Tab}',
      async (page) => assert.equal(await focused(page), 'again'),
      '{Enter}',
      ...(prompts[lastProgram] ? [waitForPrompt(lastProgram)] : []),
      ...lastSteps,
    ],
    lastLines,
    lastStatus,
  ],
  // A long run scrolls, and the keyboard reaches all of it: the scroll
  // back keys, and Ctrl+A to select it.
  'tovisk, a long run scrolled by keyboard': [
    'tovisk',
    [
      paste('1'.repeat(4000)),
      accessible,
      async (page) => {
        const { top, end } = await scrolled(page);
        assert.ok(end > 0 && top === end, `scrolled to ${top} of ${end}`);
        const row = await rowHeight(page);
        await press(page, 'ArrowUp');
        assert.ok(Math.abs((await scrolled(page)).top - (end - row)) < 1, 'ArrowUp: a row back');
        await press(page, 'PageUp');
        assert.ok((await scrolled(page)).top < end - 10 * row, 'PageUp: a page back');
        await press(page, 'Control+Home');
        assert.equal((await scrolled(page)).top, 0);
        await press(page, 'PageDown');
        assert.ok((await scrolled(page)).top > 10 * row, 'PageDown: a page on');
        await press(page, 'Control+End');
        assert.equal((await scrolled(page)).top, end);
        await press(page, 'Control+a');
        await copy(page);
        const copied = (await clipboard(page)).replace(/\s+/g, '');
        const all = (toviskPrompt + '1'.repeat(4000)).replace(/\s+/g, '');
        assert.ok(copied === all, `Ctrl+A and Ctrl+C copied ${copied.length} characters: ${copied.slice(0, 50)}`);
      },
      '{Enter}',
    ],
    [toviskPrompt + '1'.repeat(4000), celsius + '16163'],
    0,
    { check: accessible },
  ],
  // Text selected with the mouse and copied: typing goes on in the console.
  'pelmora, typed after the prompt is copied': [
    'pelmora',
    [
      async (page) => {
        await (await page.$('#rows > div')).click({ count: 3 });
        await copy(page);
      },
      '2',
      '{Enter}',
      async (page) => assert.equal((await clipboard(page)).trim(), pelmoraPrompt.trim()),
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
  // The prompt selected while the console keeps the focus: every key typed reaches it.
  'tovisk, typed with the prompt selected': [
    'tovisk',
    [
      (page) =>
        page.evaluate(() => {
          document.getElementById('console-input').focus();
          document.getSelection().selectAllChildren(document.querySelector('#rows > div'));
        }),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  'tovisk, typed after Ctrl+A and Ctrl+C': [
    'tovisk',
    ['{Control+a}', copy, '21', '{Enter}'],
    [toviskPrompt + '21', celsius + '-6'],
    0,
  ],
  // A drag from the console into the text below copies what is shown, nothing hidden.
  'pelmora, a drag past the console copied': [
    'pelmora',
    [
      '2',
      '{Enter}',
      (page) => page.waitForSelector('#status[data-status]'),
      async (page) => {
        const from = await (await page.$('#rows > div')).boundingBox();
        const to = await (await page.$('#keys')).boundingBox();
        await page.mouse.move(from.x + 2, from.y + 2);
        await page.mouse.down();
        await page.mouse.move(to.x + 20, to.y + to.height / 2, { steps: 5 });
        await page.mouse.up();
        await copy(page);
        const copied = await clipboard(page);
        assert.equal(copied.split(pelmoraPrompt.trim()).length, 2, copied);
        assert.equal(copied.split(area.trim()).length, 2, copied);
      },
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
  // What the programs write is read out as it comes, in German, and found
  // once in the tree; the line being typed is there to review as it stands.
  'tovisk, read out': [
    'tovisk',
    [
      // Everything said, from the start: the module held back until the page listens.
      (page) =>
        page.$eval('#spoken', (log) => {
          window.said = [];
          new MutationObserver((changes) => {
            for (const change of changes) for (const node of change.addedNodes) window.said.push(node.textContent);
          }).observe(log, { childList: true });
        }),
      (_, site) => site.release(),
      waitForPrompt('tovisk'),
      '21',
      async (page) => assert.equal(await page.$eval(input, (field) => field.value), '21'),
      '{Backspace}',
      '{Control+z}',
      '{Backspace}',
      async (page) => assert.equal(await page.$eval(input, (field) => field.value), '2'),
      '12',
      '{Enter}',
      async (page) => assert.equal(await page.$eval(input, (field) => field.value), ''),
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    {
      held: 'tovisk',
      typeAtOnce: true,
      async check(page) {
        assert.deepEqual(await page.evaluate(() => window.said), [toviskPrompt.trimEnd(), celsius + '100']);
        assert.deepEqual(
          await page.$eval('#rows > div', (row) => [row.closest('[lang]').lang, document.documentElement.lang]),
          ['de', 'en'],
        );
        // Once said, the output is in the tree once: on the screen.
        await page.waitForFunction(() => document.getElementById('spoken').textContent === '');
        const texts = (await spokenTexts(page)).join('\n');
        assert.equal(texts.split(toviskPrompt.trim()).length, 2, texts);
        assert.equal(texts.split(celsius + '100').length, 2, texts);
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
  // Windows' high contrast: the cursor and the program chosen stand out in it too.
  'tovisk in forced colours': [
    'tovisk',
    [
      async (page) => {
        const session = await page.createCDPSession();
        await session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
      },
      async (page) => {
        const { cursor, chosen, other } = await page.evaluate(() => {
          const colours = (element) => {
            const style = getComputedStyle(element);
            return [style.backgroundColor, style.color];
          };
          return {
            cursor: colours(document.querySelector('#rows .cursor')),
            chosen: colours(document.querySelector('[aria-pressed="true"]')),
            other: colours(document.querySelector('[aria-pressed="false"]')),
          };
        });
        assert.notEqual(cursor[0], cursor[1]);
        assert.notDeepEqual(chosen, other);
      },
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { only: ['chromium'] },
  ],
  // A phone: fewer columns, the page as wide as the screen, its keyboard's
  // Backspace and composed text taken, and no zoom into the input.
  'pelmora on a phone': [
    'pelmora',
    [
      '23',
      phoneBackspace,
      composing(['x', 'xy']),
      composed('5'),
      phoneBackspace,
      composing(['a']),
      composed(''),
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
    {
      viewport: { width: 390, height: 844, isMobile: true, hasTouch: true },
      async check(page) {
        const { cols } = await drawn(page);
        const { wide, scrolled, size } = await page.evaluate(() => ({
          wide: document.documentElement.scrollWidth - innerWidth,
          scrolled: document.getElementById('screen').scrollWidth - document.getElementById('screen').clientWidth,
          size: parseFloat(getComputedStyle(document.getElementById('console-input')).fontSize),
        }));
        assert.ok(cols >= 30 && cols < 80, `${cols} columns`);
        assert.ok(wide <= 0, `the page is ${wide} px wider than the screen`);
        assert.equal(scrolled, 0);
        assert.ok(size >= 16, `the input's text is ${size} px`);
      },
    },
  ],
  'pelmora, composed text': [
    'pelmora',
    [
      composing(['x', 'xy']),
      drawnNow([pelmoraPrompt + 'xy']),
      compositionAtCursor('xy'),
      composed('2'),
      drawnNow([pelmoraPrompt + '2']),
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
  // As many columns as fit, whatever the width.
  'pelmora at several widths': [
    'pelmora',
    [
      '1'.repeat(100),
      async (page) => {
        for (const width of [517, 641, 733, 901]) {
          await setViewport(page, { width, height: 700 });
          await page.waitForFunction((wide) => window.innerWidth === wide, {}, width);
          await assertDrawn(page, [pelmoraPrompt + '1'.repeat(100)]);
        }
      },
      '{Backspace}'.repeat(100),
      '2',
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
  // Ctrl+C copies the result selected on the screen.
  'pelmora, the result copied': [
    'pelmora',
    ['2', '{Enter}'],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
    {
      async check(page) {
        const line = await page.$('#rows > div:nth-child(2)');
        await line.click({ count: 3 });
        await copy(page);
        assert.equal((await clipboard(page)).trim(), area + '12.56636');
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
        assert.equal(new URL(await page.url()).hash, '#pelmora');
        await page.click('#language');
        await page.reload();
        await waitForPrompt('pelmora')(page);
        assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
        assert.equal(await page.$eval('#again', (again) => again.textContent), 'Noch einmal');
      },
    },
  ],
  // A browser in Austrian German shows the page in German; the help says
  // how the input ends, and the button for English is marked English.
  'the page in German for de-AT': [
    'pelmora',
    [],
    [pelmoraPrompt.trimEnd()],
    null,
    {
      languages: ['de-AT', 'en'],
      only: ['chromium', 'firefox'], // WebKit's driver cannot run a script before the page's
      async check(page) {
        const { lang, keys, button } = await page.evaluate(() => ({
          lang: document.documentElement.lang,
          keys: document.getElementById('keys').innerText,
          button: document.getElementById('language').lang,
        }));
        assert.deepEqual([lang, button], ['de', 'en']);
        assert.match(keys, /Strg\+Z beendet die Eingabe/);
        await page.click('#language');
        assert.equal(await page.$eval('#language', (element) => element.lang), 'de');
        assert.match(await page.$eval('#keys', (element) => element.innerText), /Ctrl\+Z ends the input/);
      },
    },
  ],
};

// The console view's own rows: where its rows are drawn, long lines, the
// cursor kept in view, the end of a run, what an input method composes,
// Ctrl+C, and the faults of the input that the rows above let pass.

// Where the first row's text starts below the screen's top edge (inside its
// padding), and how far above its bottom edge the cursor's row ends, as drawn.
const screenEdges = (page) =>
  page.evaluate(() => {
    const screen = document.getElementById('screen');
    const style = getComputedStyle(screen);
    const box = screen.getBoundingClientRect();
    const top = box.top + screen.clientTop + parseFloat(style.paddingTop);
    const bottom = box.top + screen.clientTop + screen.clientHeight - parseFloat(style.paddingBottom);
    const walker = document.createTreeWalker(document.getElementById('rows'), NodeFilter.SHOW_TEXT);
    let text = walker.nextNode();
    while (text.data === '') text = walker.nextNode();
    const range = document.createRange();
    range.setStart(text, 0);
    range.setEnd(text, 1);
    const cursor = document.querySelector('#rows .cursor')?.getBoundingClientRect();
    return { first: range.getBoundingClientRect().top - top, last: cursor && bottom - cursor.bottom };
  });
// The cursor inside the viewport (to a pixel's fraction), waited for.
const cursorInViewport = (page) =>
  page.waitForFunction(() => {
    const box = document.querySelector('#rows .cursor')?.getBoundingClientRect();
    return box && box.top > -1 && box.bottom < innerHeight + 1 && box.left > -1 && box.right < innerWidth + 1;
  });
const twoFrames = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
// Every text the page's live regions come to hold, in order, from now on.
const listenToLiveRegions = (page) =>
  page.evaluate(() => {
    window.announced = [];
    const regions = '[aria-live], [role="log"], [role="status"], output';
    new MutationObserver((changes) => {
      for (const change of changes) {
        const node = change.target.nodeType === Node.ELEMENT_NODE ? change.target : change.target.parentElement;
        const region = node?.closest(regions);
        if (region && region.textContent !== '' && window.announced.at(-1) !== region.textContent)
          window.announced.push(region.textContent);
      }
    }).observe(document.body, { childList: true, characterData: true, subtree: true });
  });
// What an input method composes: drawn where the line ends, marked, the cursor right after it.
function compositionAtCursor(text) {
  return async (page) => {
    const { shown, underlined, gap, start } = await page.evaluate(() => {
      const composition = document.querySelector('#rows .composition');
      const box = composition?.getBoundingClientRect();
      const cursor = document.querySelector('#rows .cursor').getBoundingClientRect();
      const row = composition?.parentElement.getBoundingClientRect();
      return {
        shown: composition?.textContent ?? null,
        underlined: composition ? getComputedStyle(composition).textDecorationLine : '',
        gap: box && cursor.left - box.right,
        start: box && [box.top - cursor.top, box.left - row.left],
      };
    });
    assert.equal(shown, text);
    assert.match(underlined, /underline/);
    assert.ok(Math.abs(gap) < 0.5, `the cursor ${gap} px after the composition`);
    assert.ok(Math.abs(start[0]) < 0.5, 'the composition on the cursor\'s row');
  };
}
// Text pasted as it is, line ends and all: a copy that puts exactly it on the clipboard.
const pasteExactly = (text) => async (page) => {
  await page.evaluate((copied) => {
    const field = document.createElement('textarea');
    field.id = 'clipboard-check';
    field.value = 'x';
    document.body.append(field);
    field.select();
    field.addEventListener('copy', (event) => {
      event.clipboardData.setData('text/plain', copied);
      event.preventDefault();
    });
  }, text);
  await copy(page);
  await page.$eval('#clipboard-check', (field) => field.remove());
  await page.focus(input);
  await press(page, 'Control+v');
};
const ctrlC = -1073741510; // 0xC000013A, as Windows ends a console program on Ctrl-C
// A short page and the page zoomed (a zoom of 200 % or 400 % on a window of 1280 x 900 CSS px).
const cramped = {
  'at 200 % zoom': { width: 640, height: 450 },
  'at 400 % zoom': { width: 320, height: 225 },
  'in a short window': { width: 1280, height: 300 },
};
Object.assign(sessions, {
  'pelmora, the first line on the first row, the line typed on the last': [
    'pelmora',
    [
      async (page) => {
        await drawn(page);
        const { first } = await screenEdges(page);
        assert.ok(Math.abs(first) < 0.5, `the first row ${first} px below the screen's top`);
      },
      ...Array(40).fill('{Enter}'),
      async (page) => {
        await drawn(page);
        const { last } = await screenEdges(page);
        assert.ok(Math.abs(last) < 0.5, `the cursor's row ${last} px above the screen's bottom`);
      },
      '2',
      '{Enter}',
    ],
    [pelmoraPrompt.trimEnd(), ...Array(39).fill(''), '2', area + '12.56636'],
    0,
  ],
  // Keys typed on a long line cost no more than on a short one: none hangs.
  'tovisk, typed on after 200,000 digits pasted': [
    'tovisk',
    [paste('1'.repeat(200_000)), '11', '{Backspace}', '{Enter}'],
    [toviskPrompt + '1'.repeat(200_001), celsius + '16163'],
    0,
    // Firefox types it as fast, but its page's process dies as the rows are read back, a range at each row's ends.
    { only: ['chromium', 'webkit'] },
  ],
  ...Object.fromEntries(
    Object.entries(cramped).flatMap(([where, viewport]) => [
      // The program chosen, its prompt and the lines after it in view as they come.
      [
        `tovisk chosen ${where}, kept in view`,
        [
          'pelmora',
          [
            click('[data-program="tovisk"]'),
            waitForPrompt('tovisk'),
            cursorInViewport,
            ...Array(30).fill('{Enter}'),
            cursorInViewport,
            '212',
            cursorInViewport,
            '{Enter}',
          ],
          [toviskPrompt.trimEnd(), ...Array(29).fill(''), '212', celsius + '100'],
          0,
          { viewport },
        ],
      ],
      // Scrolled away to read the page: the prompt that comes moves nothing;
      // a key typed brings the cursor back.
      [
        `pelmora ${where}, the page read while it loads`,
        [
          'pelmora',
          [
            cursorInViewport,
            (page) => page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight)),
            twoFrames,
            async (page, site) => {
              const before = await page.evaluate(() => scrollY);
              site.release();
              await page.waitForFunction(() => document.getElementById('rows').textContent.includes(':'));
              await twoFrames(page);
              assert.equal(await page.evaluate(() => scrollY), before, 'the page moved');
            },
            '2',
            cursorInViewport,
            '{Enter}',
          ],
          [pelmoraPrompt + '2', area + '12.56636'],
          0,
          { viewport, held: 'pelmora', typeAtOnce: true },
        ],
      ],
    ]),
  ),
  // Once ended, nothing reads: no cursor, no text taken, the end said once; Run again reads again.
  'tovisk, nothing taken once it has ended': [
    'tovisk',
    [
      listenToLiveRegions,
      '212',
      '{Enter}',
      (page) => page.waitForSelector('#status[data-status]'),
      'xyz',
      '{Enter}',
      '{Control+z}',
      paste('5\r'),
      async (page) => {
        await assertDrawn(page, [toviskPrompt + '212', celsius + '100']);
        assert.equal(await page.$('#rows .cursor'), null);
        assert.deepEqual(
          await page.$eval(input, (field) => [field.value, field.readOnly || field.disabled]),
          ['', true],
        );
        assert.equal(await focused(page), 'console-input');
        const ended = (await page.evaluate(() => window.announced)).filter((text) => /ended/.test(text));
        assert.deepEqual(ended, ['tovisk ended with exit status 0.']);
      },
      click('#again'),
      waitForPrompt('tovisk'),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  // What an input method composes, from Chromium's own input method events.
  'pelmora, an input method composing': [
    'pelmora',
    [
      async (page) => {
        page.ime = await page.createCDPSession();
        await page.ime.send('Input.imeSetComposition', { text: 'xy', selectionStart: 2, selectionEnd: 2 });
      },
      drawnNow([pelmoraPrompt + 'xy']),
      compositionAtCursor('xy'),
      (page) => page.ime.send('Input.insertText', { text: '2' }),
      drawnNow([pelmoraPrompt + '2']),
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
    { only: ['chromium'] },
  ],
  // Ctrl+C with nothing selected ends the program at its read, the line
  // typed shown with ^C; the status says so, in either language, as the help does.
  'tovisk, Ctrl+C': [
    'tovisk',
    ['21', '{Control+c}'],
    [toviskPrompt + '21^C'],
    ctrlC,
    {
      async check(page) {
        const said = () =>
          page.evaluate(() => [document.getElementById('status').textContent, document.getElementById('keys').innerText]);
        const [status, keys] = await said();
        assert.equal(status, `tovisk was ended by Ctrl+C (exit status ${ctrlC}).`);
        assert.match(keys, /Ctrl\+C with nothing selected ends the program/);
        assert.match(keys, /Ctrl\+C copies what is selected/);
        await page.click('#language');
        const [statusDe, keysDe] = await said();
        assert.equal(statusDe, `tovisk wurde mit Strg+C beendet (Exit-Status ${ctrlC}).`);
        assert.match(keysDe, /Strg\+C ohne Markierung beendet das Programm/);
        assert.match(keysDe, /Strg\+C kopiert, was markiert ist/);
      },
    },
  ],
  // Pressed while the program loads, it ends the program at its first read; what was typed before goes.
  'pelmora, Ctrl+C while it loads': [
    'pelmora',
    ['2', '{Enter}', '{Control+c}', (_, site) => site.release()],
    [pelmoraPrompt + '^C'],
    ctrlC,
    { held: 'pelmora', typeAtOnce: true },
  ],
  // More than one read's 512 bytes typed before the first read: each read takes no more than it asks for.
  'tovisk, 600 blanks and 212 typed while it loads': [
    'tovisk',
    [paste(`${' '.repeat(600)}212\r`), (_, site) => site.release()],
    [toviskPrompt + ' '.repeat(600) + '212', celsius + '100'],
    0,
    { held: 'tovisk', typeAtOnce: true },
  ],
  'pelmora, a paste with CR line ends': [
    'pelmora',
    [pasteExactly('\r2\r')],
    [pelmoraPrompt.trimEnd(), '2', area + '12.56636'],
    0,
  ],
  // Ctrl+Z with Shift held, and with Caps Lock on (a capital Z, no Shift).
  'tovisk, Ctrl+Shift+Z and Ctrl+Z with Caps Lock': [
    'tovisk',
    ['5', '{Control+Shift+Z}', '{Control+Z}', '0', '{Enter}'],
    [toviskPrompt + '5^Z^Z0', celsius + '-15'],
    0,
  ],
  // The tab that brisolt writes is read out as a gap, as the screen shows it.
  'brisolt, its tab read out': [
    'brisolt',
    [
      listenToLiveRegions,
      (_, site) => site.release(),
      (page) => page.waitForSelector('#status[data-status]'),
      async (page) => assert.equal((await page.evaluate(() => window.announced))[0], 'A\tB'),
    ],
    ['A       B'],
    0,
    { held: 'brisolt', typeAtOnce: true },
  ],
});

// The page's shell: its first paint, a failed load in the page's language,
// offline use through its service worker, the dark scheme, nothing added
// for the tests.
// The notice on the console: its text, and whether it is drawn inside the screen.
const notice = (page) =>
  page.$eval('#notice', (element) => {
    const box = element.getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    return {
      text: element.innerText,
      inside: box.top >= screen.top && box.bottom <= screen.bottom && box.height > 0,
    };
  });
// The status and the notice in both languages, English first; `wanted` a
// pattern for each; never a browser's or a server's own words.
const failedIn = (wanted) => async (page) => {
  await page.waitForSelector('#status[data-state="failed"]');
  for (const language of ['en', 'de']) {
    if (language !== (await page.evaluate(() => document.documentElement.lang))) await page.click('#language');
    const said = await statusText(page);
    const shown = await notice(page);
    assert.equal(shown.text, said);
    assert.ok(shown.inside, 'the failure is said on the console');
    assert.match(said, wanted[language]);
    assert.doesNotMatch(said, /\d{3}|Service|Unavailable|Failed|fetch|NetworkError|TypeError|programs\/\w+\.wasm/);
  }
  await page.click('#language');
};
// The worker of the first visit in control, with every file of its version kept.
const kept = (page) => page.waitForFunction(() => navigator.serviceWorker?.controller?.state === 'activated');
const versionOf = (folder) =>
  fs.readFileSync(path.join(folder, 'service-worker.js'), 'utf8').match(/siteVersion = '([^']+)'/)[1];
// The site as its next version: another version, and tovisk's module
// brisolt's, so that a module of the version before shows itself; no
// gzipped copies, which would be the old ones.
let nextSite = null;
function nextVersion() {
  if (!nextSite) {
    const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'next-site-'));
    fs.cpSync(process.env.SITE, folder, { recursive: true });
    const old = versionOf(folder);
    for (const name of ['index.html', 'service-worker.js']) {
      const file = path.join(folder, name);
      fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(old, `${old}-next`));
    }
    fs.copyFileSync(path.join(folder, 'programs/brisolt.wasm'), path.join(folder, 'programs/tovisk.wasm'));
    for (const name of fs.readdirSync(folder, { recursive: true }))
      if (name.endsWith('.gz')) fs.rmSync(path.join(folder, name));
    nextSite = folder;
  }
  return nextSite;
}
Object.assign(sessions, {
  // What the first paint shows, before the page's script has come: the
  // console and its notice that it loads.
  'Loading … from the first paint': [
    'pelmora',
    [
      async (page) => {
        const { text, inside } = await notice(page);
        assert.match(text, /^Loading …$/);
        assert.ok(inside, 'the notice is on the console');
      },
    ],
    [],
    null,
    { typeAtOnce: true, rewrite: { '/': (text) => text.replace(/<script>[\s\S]*?<\/script>/g, '') } },
  ],
  // A server's error said as the page's own, with what to do, in either language.
  'tovisk, a failed load in the page’s language': [
    'tovisk',
    [
      failedIn({
        en: /^tovisk could not be loaded: .*Check the connection, then choose “Run again”/,
        de: /^tovisk konnte nicht geladen werden: .*Prüfen Sie die Verbindung und wählen Sie dann „Noch einmal“/,
      }),
      click('#again'),
      waitForPrompt('tovisk'),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { failOnce: true, typeAtOnce: true },
  ],
  // Offline before the worker has kept anything (it is held back): a
  // program not kept says so, and runs once the connection is back.
  'tovisk chosen offline before it is kept': [
    'pelmora',
    [
      (_, site) => {
        site.offline = true;
      },
      click('[data-program="tovisk"]'),
      failedIn({
        en: /^tovisk could not be loaded: there is no connection, and it is not stored for use offline yet\. Check the connection/,
        de: /^tovisk konnte nicht geladen werden: Es besteht keine Verbindung, und es ist noch nicht für die Offline-Nutzung gespeichert\./,
      }),
      (_, site) => {
        site.offline = false;
      },
      click('#again'),
      waitForPrompt('tovisk'),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { held: '/service-worker.js' },
  ],
  // After the first visit the page and every program run with the server gone.
  'offline after the first visit': [
    'pelmora',
    [
      kept,
      (_, site) => {
        site.offline = true;
      },
      (page) => page.reload(),
      waitForPrompt('pelmora'),
      click('[data-program="tovisk"]'),
      waitForPrompt('tovisk'),
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
  ],
  // The next visit online takes the new version whole: its page, its
  // modules (tovisk's is brisolt's there), never one kept for the old, and
  // then offline the new one alone.
  'a new version on the next visit': [
    'pelmora',
    [
      kept,
      (_, site) => {
        site.root = nextVersion();
      },
      (page) => page.reload(),
      waitForPrompt('pelmora'),
      async (page) =>
        assert.ok(
          await page.evaluate((version) => document.scripts[0].textContent.includes(version), versionOf(nextVersion())),
          'the page of the new version',
        ),
      click('[data-program="tovisk"]'),
      (page) => page.waitForSelector('#status[data-status]'),
      drawnNow(['A       B']),
      (page) =>
        page.waitForFunction(
          async (version) =>
            navigator.serviceWorker.controller?.state === 'activated' &&
            (await caches.keys()).join() === `console-programs-${version}`,
          {},
          versionOf(nextVersion()),
        ),
      // Offline, tovisk again (the page's address names it): the new version's.
      (_, site) => {
        site.offline = true;
      },
      (page) => page.reload(),
    ],
    ['A       B'],
    0,
  ],
  // Dark where the system is: the page's own surfaces, the console as it is.
  'tovisk in the dark': [
    'tovisk',
    [
      async (page) => {
        const seen = await page.evaluate(() => {
          const style = (selector) => getComputedStyle(document.querySelector(selector));
          return {
            scheme: style(':root').colorScheme,
            page: [style('body').backgroundColor, style('body').color],
            screen: [style('#screen').backgroundColor, style('#screen').color],
            button: [style('#language').backgroundColor, style('#language').color],
          };
        });
        // Light or dark, by the sum of the colour's channels.
        const lightness = (colour) => colour.match(/\d+/g).slice(0, 3).map(Number).reduce((a, b) => a + b) / 765;
        assert.match(seen.scheme, /dark/);
        assert.ok(lightness(seen.page[0]) < 0.25 && lightness(seen.page[1]) > 0.75, `the page ${seen.page}`);
        assert.ok(lightness(seen.button[0]) < lightness(seen.button[1]), `a button ${seen.button}`);
        assert.deepEqual(seen.screen, ['rgb(0, 0, 0)', 'rgb(221, 221, 221)']);
      },
      accessible,
      '212',
      '{Enter}',
    ],
    [toviskPrompt + '212', celsius + '100'],
    0,
    { dark: true, check: accessible },
  ],
  // The page adds nothing to its window (puppeteer adds its own, named so):
  // nothing a test could reach but what the page draws.
  'nothing of the page on its window': [
    'pelmora',
    [
      async (page) =>
        assert.deepEqual(
          await page.evaluate(() => {
            const frame = document.body.appendChild(document.createElement('iframe'));
            const own = new Set(Object.getOwnPropertyNames(frame.contentWindow));
            frame.remove();
            return Object.getOwnPropertyNames(window).filter((name) => !own.has(name) && !/^(puppeteer_)?__/.test(name));
          }),
          [],
        ),
      '2',
      '{Enter}',
    ],
    [pelmoraPrompt + '2', area + '12.56636'],
    0,
  ],
});

let site;
let browser;
before(async () => {
  site = await serve(process.env.SITE);
  browser =
    engine === 'webkit'
      ? await webdriver.launch({
          driver: process.env.BROWSER,
          browser: process.env.MINIBROWSER,
          xvfb: process.env.XVFB,
        })
      : await puppeteer.launch(launchOptions(process.env.BROWSER));
});
// The browser for a row under a dark system scheme: Chromium's page emulates
// it; Firefox and WebKit take it from a preference and from GTK's theme, so
// each has a browser of its own.
let darkBrowser = null;
function dark() {
  if (chromium) return browser;
  darkBrowser ??=
    engine === 'webkit'
      ? webdriver.launch({
          driver: process.env.BROWSER,
          browser: process.env.MINIBROWSER,
          xvfb: process.env.XVFB,
          environment: { GTK_THEME: 'Adwaita:dark' },
        })
      : (() => {
          const options = launchOptions(process.env.BROWSER);
          options.extraPrefsFirefox['layout.css.prefers-color-scheme.content-override'] = 0;
          return puppeteer.launch(options);
        })();
  return darkBrowser;
}
after(async () => {
  if (nextSite) fs.rmSync(nextSite, { recursive: true });
  await (await darkBrowser)?.close();
  await browser?.close();
  await site?.close();
});

async function press(page, key) {
  const keys = key.split('+');
  const modifiers = keys.slice(0, -1);
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  const last = keys[keys.length - 1];
  // Chromium takes the editing commands of Ctrl+C and Ctrl+V from the test, not the keys.
  const commands = { 'Control+c': ['copy'], 'Control+v': ['paste'], 'Shift+Insert': ['paste'] }[key];
  await page.keyboard.press(last, commands ? { commands } : {});
  for (const modifier of modifiers.reverse()) await page.keyboard.up(modifier);
}

for (const [name, [program, steps, expected, expectedStatus, options = {}]] of Object.entries(sessions)) {
  test(name, { skip: options.only && !options.only.includes(engine) }, async () => {
    const context = await (options.dark ? await dark() : browser).createBrowserContext();
    const page = await context.newPage();
    if (options.dark && chromium) await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    // A bound for each wait, not a pace: a loaded machine's first load in
    // WebKit took over 10 s.
    page.setDefaultTimeout(30_000);
    site.missing.length = 0;
    site.slow.clear();
    site.failOnce.clear();
    site.held.clear();
    site.rewrite.clear();
    site.offline = false;
    site.root = process.env.SITE;
    if (options.held) site.held.add(options.held.startsWith('/') ? options.held : `/programs/${options.held}.wasm`);
    for (const [name, rewrite] of Object.entries(options.rewrite ?? {})) site.rewrite.set(name, rewrite);
    if (options.slow) site.slow.set(`/programs/${program}.wasm`, options.slow);
    if (options.failOnce) site.failOnce.add(`/programs/${program}.wasm`);
    try {
      if (options.viewport) await setViewport(page, options.viewport);
      if (options.languages)
        await page.evaluateOnNewDocument((languages) => {
          Object.defineProperty(navigator, 'languages', { get: () => languages });
          Object.defineProperty(navigator, 'language', { get: () => languages[0] });
        }, options.languages);
      const address =
        options.opened === 'file' ? pathToFileURL(path.join(process.env.SITE, 'index.html')).href : site.url;
      await page.goto(`${address}#${program}`);
      if (options.style) await page.addStyleTag({ content: options.style });
      // Typed once the program waits for input, as a user would.
      if (!options.typeAtOnce && prompts[program]) await waitForPrompt(program)(page);
      for (const step of steps) {
        if (typeof step === 'function') await step(page, site);
        else if (step.startsWith('{')) for (const key of step.match(/\{[^}]+\}/g)) await press(page, key.slice(1, -1));
        else await page.keyboard.type(step);
      }
      let status = null;
      if (expectedStatus !== null) {
        // The page gives the status once the console has drawn all the output.
        const element = await page.waitForSelector('#status[data-status]');
        status = Number(await element.evaluate((output) => output.dataset.status));
      }
      fs.mkdirSync(process.env.SCREENSHOTS, { recursive: true });
      await page.screenshot({ path: path.join(process.env.SCREENSHOTS, `${name.replace(/\W+/g, '-')}.png`) });
      // 80 columns on a wide page, whatever its scroll bar; else as many as fit.
      await assertDrawn(page, expected, options.viewport || options.style ? undefined : 80);
      assert.equal(status, expectedStatus);
      await options.check?.(page, site);
      assert.deepEqual(site.missing, []);
    } finally {
      await context.close();
    }
  });
}

// The console on the page: the grid's rows drawn as text, so that they can
// be selected, copied and read out, 80 columns or as many as the page's
// width holds. Keys come in through a text area inside the screen, which
// holds the line being typed for a screen reader to review; what programs
// write is read out once through a live region, which then lets it go.
// Defines ConsoleView. Uses ConsoleGrid, LineDiscipline's actions and characters.
'use strict';

class ConsoleView {
  // `element` is the screen, which scrolls; `rows` in it holds the drawn
  // rows, `input` (a textarea) in it takes the keys, `spoken` is the live
  // region; `onInput(action)` gets text typed or one of LineDiscipline's
  // actions.
  constructor({ element, rows, input, spoken, onInput }) {
    this.element = element;
    this.rowsElement = rows;
    this.input = input;
    this.spoken = spoken;
    this.onInput = onInput;
    this.grid = new ConsoleGrid();
    this.typed = ''; // the line as typed since Enter, as the input holds it
    this.wide = 0; // a blank's width, where it is not a cell's (words spaced wider)
    this.cell = 0;
    this.drawing = false;
    this.scrolling = false;
    this.composition = ''; // what an input method composes, drawn at the cursor until it is given
    // Whether the page follows the cursor: it is kept in the viewport as
    // text arrives unless the person has scrolled the page away from it.
    this.following = true;
    this.typedNow = false; // a key or a run started since the last frame: the person is at the console
    this.pageAt = null; // where the page and the screen were left at that frame
    this.probe = document.createElement('span');
    this.probe.className = 'probe';
    this.probe.setAttribute('aria-hidden', 'true');
    this.probe.append(Object.assign(document.createElement('span'), { textContent: '0'.repeat(40) }));
    this.probe.append(Object.assign(document.createElement('span'), { textContent: ' '.repeat(40) }));
    element.append(this.probe);
    this.reset();
    this.listen();
    // Measured once laid out (the observer's first call), not before, and
    // again whenever the screen or the cells change size: a narrower page,
    // a larger font, the letters or words spaced wider.
    const observer = new ResizeObserver(() => this.fit());
    for (const observed of [element, ...this.probe.children]) observer.observe(observed);
  }

  reset() {
    this.input.disabled = false;
    this.input.readOnly = false;
    this.ended = false;
    this.typedNow = true;
    this.composition = '';
    this.grid.reset();
    this.shownDropped = 0;
    this.cursorShown = true;
    this.rowsElement.replaceChildren();
    this.spoken.replaceChildren();
    this.unspoken = '';
    this.drawn = [];
    this.clear();
    this.schedule();
  }

  // No program will read: the cursor goes, and the input takes no keys (nor
  // the focus, which a late autofocus would give it).
  stop() {
    this.end();
    this.input.disabled = true;
  }

  // The program has ended: the cursor goes, and the input takes no text
  // but keeps the focus, so that Tab goes on to "Run again".
  end() {
    this.ended = true;
    this.cursorShown = false;
    this.input.readOnly = true;
    this.composition = '';
    this.clear();
    this.schedule();
  }

  focus() {
    this.input.focus({ preventScroll: true });
  }

  // Shows code page 437 bytes. What is `quiet` (the echo of keys typed) is
  // not read out: the screen reader says the keys itself.
  write(bytes, quiet = false) {
    const text = this.grid.write(bytes);
    if (!quiet) this.unspoken += text;
    this.schedule();
  }

  // The columns the screen holds now.
  get cols() {
    return this.grid.cols;
  }

  // As many columns as fit, 80 at most, and the screen as wide as 80 of
  // them and the scroll bar's gutter (kept whether or not it scrolls).
  fit() {
    const [digits, blanks] = [...this.probe.children].map((span) => span.getBoundingClientRect().width / 40);
    if (!(digits > 0)) return;
    const style = getComputedStyle(this.element);
    const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const width = this.rowsElement.getBoundingClientRect().width;
    const gutter = this.element.getBoundingClientRect().width - width - padding;
    this.element.style.setProperty('--screen-width', `${Math.ceil(80 * digits + padding + gutter) + 1}px`);
    const cols = Math.max(20, Math.min(80, Math.floor(width / digits)));
    const wide = Math.abs(blanks - digits) > 0.01 ? digits : 0;
    if (cols !== this.grid.cols || wide !== this.wide || digits !== this.cell) {
      this.grid.resize(cols);
      this.wide = wide;
      this.cell = digits;
      this.drawn = [];
    }
    this.schedule();
  }

  // Drawn once the task that wrote is done: all it wrote at once, before the
  // browser paints next.
  schedule() {
    if (this.drawing) return;
    this.drawing = true;
    queueMicrotask(() => this.draw());
  }

  // Draws the lines that changed, and reads out what was written since.
  draw() {
    this.drawing = false;
    const grid = this.grid;
    const children = this.rowsElement.children;
    // The lines dropped at the top go from the screen too.
    for (; this.shownDropped < grid.dropped && children.length > 0; this.shownDropped++) {
      children[0].remove();
      this.drawn.shift();
    }
    this.shownDropped = grid.dropped;
    while (children.length > grid.lines.length) children[children.length - 1].remove();
    const [cursorRow, cursorColumn] = grid.cursorCell();
    for (let index = 0; index < grid.lines.length; index++) {
      const hasCursor = this.cursorShown && index === grid.row;
      const rows = grid.rowsOf(index);
      const cursorKey = hasCursor ? `${grid.position}|${this.composition}` : -1;
      const key = `${rows.join('\n')}|${cursorKey}|${grid.cols}|${this.wide}`;
      if (this.drawn[index] === key && children[index]) continue;
      this.drawn[index] = key;
      const element = children[index] ?? this.rowsElement.appendChild(document.createElement('div'));
      if (!hasCursor) {
        element.replaceChildren(...this.cells(rows.join('\n')));
        continue;
      }
      // The cursor's cell, in a row of its own or the last.
      const text = rows.map((row, i) => (i === cursorRow ? row.padEnd(cursorColumn + 1) : row));
      const above = text
        .slice(0, cursorRow)
        .map((row) => `${row}\n`)
        .join('');
      const left = text[cursorRow].slice(0, cursorColumn);
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = text[cursorRow][cursorColumn];
      if (this.wide && cursor.textContent === ' ') {
        cursor.classList.add('blanks');
        cursor.style.width = `${this.wide}px`;
      }
      const after =
        text[cursorRow].slice(cursorColumn + 1) +
        text
          .slice(cursorRow + 1)
          .map((row) => `\n${row}`)
          .join('');
      // What an input method composes, marked as it marks it, just before the cursor.
      const composition = [];
      if (this.composition !== '') {
        composition.push(document.createElement('span'));
        composition[0].className = 'composition';
        composition[0].textContent = this.composition;
      }
      const rest = [...this.cells(left), ...composition, cursor, ...this.cells(after)];
      // The rows above the cursor's kept as drawn where they are the same:
      // a key on a long line is laid out in its last row, not in all of them.
      const kept = element.firstChild;
      if (!this.wide && above !== '' && kept?.nodeType === Node.TEXT_NODE && kept.data === above) {
        while (kept.nextSibling) kept.nextSibling.remove();
        kept.after(...rest);
      } else element.replaceChildren(...(above === '' ? [] : this.cells(above)), ...rest);
    }
    // Scrolled to the end as the frame is laid out, not laid out for it here.
    if (!this.scrolling) {
      this.scrolling = true;
      requestAnimationFrame(() => {
        this.scrolling = false;
        this.element.scrollTop = this.element.scrollHeight;
        this.reveal();
      });
    }
    this.speak();
  }

  // The cursor brought into the viewport (at a high zoom or in a short
  // window the screen is taller than it), unless the person has scrolled
  // the page to read elsewhere since; the input moved to the cursor, where
  // the browser shows its caret and an input method its choices.
  reveal() {
    const cursor = this.rowsElement.querySelector('.cursor');
    if (!cursor) return;
    const box = cursor.getBoundingClientRect();
    const frame = this.input.offsetParent?.getBoundingClientRect();
    if (frame) {
      this.input.style.left = `${box.left - frame.left}px`;
      this.input.style.top = `${box.top - frame.top}px`;
    }
    // Scrolled by the person since, the page and the screen with it (not
    // the page kept in place as text above the screen grew, nor the screen
    // moved by that text): followed only while the cursor is still in sight.
    const at = () => {
      const screen = this.element.getBoundingClientRect();
      return [scrollX, scrollY, screen.left, screen.top];
    };
    const now = at();
    const was = this.pageAt;
    if (was && (was[0] !== now[0] || was[1] !== now[1]) && Math.hypot(was[2] - now[2], was[3] - now[3]) > 1)
      this.following = this.inSight(cursor);
    if (this.typedNow) this.following = true;
    if (this.following && !this.inSight(cursor)) cursor.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    this.typedNow = false;
    this.pageAt = at();
  }

  inSight(element) {
    const box = element.getBoundingClientRect();
    return box.top >= -0.5 && box.bottom <= innerHeight + 0.5 && box.left >= -0.5 && box.right <= innerWidth + 0.5;
  }

  // Text as drawn: where words are spaced wider than letters, each run of
  // blanks a box as wide as its cells, so that the columns stay in line.
  cells(text) {
    if (!this.wide) return [text];
    return text.split(/( +)/).map((part, i) => {
      if (i % 2 === 0) return part;
      const blanks = document.createElement('span');
      blanks.className = 'blanks';
      blanks.style.width = `${part.length * this.wide}px`;
      blanks.textContent = part;
      return blanks;
    });
  }

  // What was written, for the live region to read out; it holds each part
  // only a while, so that a screen reader finds the output once, on the screen.
  speak() {
    const text = this.unspoken.trim();
    this.unspoken = '';
    if (text === '') return;
    const paragraph = document.createElement('p');
    paragraph.textContent = text;
    this.spoken.append(paragraph);
    setTimeout(() => paragraph.remove(), 2000);
  }

  // The input emptied, as for a new line.
  clear() {
    this.input.value = '';
    this.typed = '';
  }

  // Scrolls the screen back or on by `rows` rows, or to an end.
  scroll(rows) {
    const step = parseFloat(getComputedStyle(this.rowsElement).lineHeight) || 18;
    const page = Math.max(1, Math.floor(this.element.clientHeight / step) - 1);
    const by = rows === 'page' ? page : rows === '-page' ? -page : rows;
    this.element.scrollTop += by * step;
  }

  // What a key does on the console, or undefined for what the browser does
  // with it (Tab, the function keys, its own shortcuts).
  actionOf(event) {
    const { key, ctrlKey: control, altKey: alt, shiftKey: shift } = event;
    const plain = !control && !alt;
    if (plain && key === 'Enter') return () => this.key(LineDiscipline.enter);
    if ((plain && key === 'Backspace') || (control && !alt && key.toLowerCase() === 'h'))
      return () => this.key(LineDiscipline.erase);
    if (control && !alt && key.toLowerCase() === 'z') return () => this.key(LineDiscipline.end, '\u241a');
    // Ctrl+C with nothing selected ends the program, as at a console; with a selection it copies.
    if (control && !alt && key.toLowerCase() === 'c' && document.getSelection().isCollapsed)
      return () => this.key(LineDiscipline.interrupt);
    if (control && !alt && key.toLowerCase() === 'a')
      return () => document.getSelection().selectAllChildren(this.rowsElement);
    // The scrollback, by keyboard.
    if (plain && key === 'PageUp') return () => this.scroll('-page');
    if (plain && key === 'PageDown') return () => this.scroll('page');
    if (plain && !shift && key === 'ArrowUp') return () => this.scroll(-1);
    if (plain && !shift && key === 'ArrowDown') return () => this.scroll(1);
    if (control && !alt && key === 'Home') return () => (this.element.scrollTop = 0);
    if (control && !alt && key === 'End') return () => (this.element.scrollTop = this.element.scrollHeight);
    // The line is edited at its end only: these keys do nothing.
    if (plain && ['ArrowLeft', 'ArrowRight', 'Home', 'End', 'Delete'].includes(key)) return () => {};
    // Alt with a key types nothing (but AltGr, which is Ctrl+Alt on some systems).
    if (alt && !control && !ConsoleView.mac && key.length === 1) return () => {};
    return undefined;
  }

  static mac = /Mac|iPhone|iPad/.test(navigator.platform);

  static copies({ key, ctrlKey: control, altKey: alt }) {
    return control && !alt && (key.toLowerCase() === 'c' || key === 'Insert');
  }

  // Whether a key puts text in: a character, or a paste.
  static typesText({ key, ctrlKey: control, altKey: alt, shiftKey: shift }) {
    if (control && !alt) return key.toLowerCase() === 'v';
    if (shift && key === 'Insert') return true;
    return !control && !alt && [...key].length === 1;
  }

  // An action, and the input as the line now stands.
  key(action, shown = '') {
    if (this.ended) return;
    this.typedNow = true;
    if (action === LineDiscipline.enter || action === LineDiscipline.interrupt) this.clear();
    else if (action === LineDiscipline.erase) {
      const value = this.input.value;
      this.input.value = value.slice(0, LineDiscipline.characterAt(value, value.length - 1));
    } else this.input.value += shown;
    this.typed = this.input.value;
    this.onInput(action);
  }

  listen() {
    this.input.addEventListener('keydown', (event) => {
      if (event.isComposing || event.keyCode === 229 || event.metaKey) return;
      const action = this.actionOf(event);
      if (action) {
        event.preventDefault();
        action();
      } else if (ConsoleView.copies(event) && !document.getSelection().isCollapsed) {
        // Copied from the screen, where the selection is, not from the empty
        // input; WebKit drops the selection as the input loses the focus.
        event.preventDefault();
        const selection = document.getSelection();
        const selected = selection.getRangeAt(0).cloneRange();
        this.input.blur();
        selection.removeAllRanges();
        selection.addRange(selected);
        document.execCommand('copy');
      } else if (ConsoleView.typesText(event) && !document.getSelection().isCollapsed) {
        // Text selected on the screen holds the caret: what is typed or
        // pasted goes to the console again.
        this.input.blur();
        this.focus();
      }
    });
    // Text selected with the mouse leaves the focus on the page: a key typed
    // there goes to the console.
    document.addEventListener('keydown', (event) => {
      if (event.target !== document.body || event.defaultPrevented || event.metaKey) return;
      if (!this.element.contains(document.getSelection().anchorNode)) return;
      const action = this.actionOf(event);
      if (action === undefined && !ConsoleView.typesText(event)) return;
      this.focus();
      if (action) {
        event.preventDefault();
        action();
      }
    });
    // A phone's keyboard takes back a character so, not with a key.
    this.input.addEventListener('beforeinput', (event) => {
      if (event.inputType === 'deleteContentBackward' && event.cancelable) {
        event.preventDefault();
        this.key(LineDiscipline.erase);
      }
    });
    // Text typed, composed, dictated or given by a phone's keyboard: taken
    // once composed.
    this.input.addEventListener('input', (event) => {
      if (!event.isComposing) this.take();
      else this.compose();
    });
    this.input.addEventListener('compositionend', () => this.take());
    this.input.addEventListener('paste', (event) => {
      event.preventDefault();
      this.paste(event.clipboardData.getData('text/plain'));
    });
    // A click on the screen types there again, unless it selected text.
    this.element.addEventListener('mouseup', () => {
      if (document.getSelection().isCollapsed) this.focus();
    });
  }

  // What the input holds now against what it held: characters taken back
  // are each a Backspace, characters added are typed. A key typed at the
  // end is found without going over the line: long lines stay quick.
  take() {
    this.composition = '';
    this.schedule();
    if (this.ended) return;
    this.typedNow = true;
    const now = this.input.value;
    const typed = this.typed;
    let same = typed.length;
    if (!now.startsWith(typed)) {
      // Back to the start of the character (as a person sees it) that the
      // part the two share ends in.
      let shared = 0;
      while (now.charCodeAt(shared) === typed.charCodeAt(shared)) shared++;
      same = LineDiscipline.characterAt(typed, shared);
    }
    const takenBack = LineDiscipline.characters(typed.slice(same)).length;
    for (let i = 0; i < takenBack; i++) this.onInput(LineDiscipline.erase);
    this.typed = now;
    this.type(now.slice(same));
  }

  // What is being composed: the input's text after the line typed.
  compose() {
    const now = this.input.value;
    this.composition = this.ended || !now.startsWith(this.typed) ? '' : now.slice(this.typed.length);
    this.typedNow = true;
    this.schedule();
  }

  // Text typed or pasted: each line end Enter, and the input holds the line after the last.
  type(text) {
    if (text === '') return;
    const lines = text.split(/\r\n?|\n/);
    if (lines.length > 1) {
      this.input.value = lines.at(-1);
      this.typed = this.input.value;
    }
    this.onInput(text);
  }

  paste(text) {
    if (this.ended) return;
    this.typedNow = true;
    this.input.value += text;
    this.typed = this.input.value;
    this.type(text);
  }
}

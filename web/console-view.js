// The console on the page: a grid of code page 437 cells, 80 columns or as
// many as the page's width holds, drawn as text so that it can be selected,
// copied and read out. Keys and text come in through a text area kept out of
// sight; a transcript of what is written is read out by screen readers.
'use strict';

class ConsoleView {
  // `element` holds the screen, `input` (a textarea) takes the keys,
  // `spoken` is the live region; `onInput(text)` gets what is typed, with
  // keys the line editing does not act on as their escape sequences.
  constructor({ element, input, spoken, onInput }) {
    this.element = element;
    this.input = input;
    this.spoken = spoken;
    this.onInput = onInput;
    this.maximumLines = 1000; // lines kept, the oldest dropped first
    this.cols = 80;
    this.unspoken = '';
    this.drawing = false;
    this.scrolling = false;
    this.reset();
    this.listen();
    // Measured once laid out (the observer's first call), not before.
    new ResizeObserver(() => this.fit()).observe(element);
  }

  reset() {
    this.lines = [[]]; // the text, each line a list of glyphs; a line longer than a row wraps
    this.row = 0; // the cursor: its line and the cell in it
    this.position = 0;
    this.element.replaceChildren();
    this.spoken.replaceChildren();
    this.unspoken = '';
    this.drawn = [];
    this.schedule();
  }

  focus() {
    this.input.focus({ preventScroll: true });
  }

  // Shows code page 437 bytes: the glyph of each, but bell, backspace, tab,
  // line feed and carriage return acted on, as the console acts on them.
  // What is `quiet` (the echo of keys typed) is not read out.
  write(bytes, quiet = false) {
    for (const byte of bytes) {
      const line = this.lines[this.row];
      if (byte === 7) continue;
      if (byte === 8) {
        // Back a cell, into the row above where the line wrapped there.
        if (this.position > 0) this.position--;
      } else if (byte === 9) {
        // To the next tab stop, every 8 columns, the row's end the last.
        const column = this.position % this.cols;
        const stop = Math.min(this.cols, column + 8 - (column % 8));
        for (let i = column; i < stop; i++) line[this.position++] ??= ' ';
        if (!quiet) this.unspoken += '\t';
      } else if (byte === 10) {
        const column = this.position % this.cols;
        this.row++;
        if (this.row === this.lines.length) this.lines.push([]);
        this.position = column;
        if (!quiet) this.unspoken += '\n';
      } else if (byte === 13) {
        this.position = 0;
      } else {
        for (let i = line.length; i < this.position; i++) line[i] = ' ';
        const glyph = CodePage437.glyph(byte);
        line[this.position++] = glyph;
        if (!quiet) this.unspoken += glyph;
      }
    }
    const surplus = this.lines.length - this.maximumLines;
    if (surplus > 0) {
      this.lines.splice(0, surplus);
      this.row -= surplus;
      this.drawn = [];
      this.element.replaceChildren();
    }
    this.schedule();
  }

  // The screen's rows as text, blanks at their ends dropped (for the tests).
  rows() {
    const rows = [];
    this.lines.forEach((line, index) => rows.push(...this.rowsOf(line, index === this.row)));
    return rows.map((row) => row.join('').replace(/ +$/, ''));
  }

  // The rows a line takes: blanks at its end take none, the cursor does.
  rowsOf(line, hasCursor) {
    let length = line.length;
    while (length > 0 && (line[length - 1] === ' ' || line[length - 1] === undefined)) length--;
    if (hasCursor) length = Math.max(length, this.position + 1);
    const rows = [];
    for (let start = 0; start < Math.max(length, 1); start += this.cols) {
      const row = [];
      for (let i = start; i < Math.min(start + this.cols, length); i++) row.push(line[i] ?? ' ');
      rows.push(row);
    }
    return rows;
  }

  // As many columns as fit, 80 at most, and the screen drawn again for them.
  fit() {
    const probe = document.createElement('span');
    probe.textContent = '0'.repeat(40);
    this.element.append(probe);
    const cell = probe.getBoundingClientRect().width / 40;
    probe.remove();
    const style = getComputedStyle(this.element);
    const width = this.element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const cols = cell > 0 ? Math.max(20, Math.min(80, Math.floor((width + 1) / cell))) : 80;
    if (cols !== this.cols) {
      this.cols = cols;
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
    const children = this.element.children;
    while (children.length > this.lines.length) children[children.length - 1].remove();
    const focused = document.activeElement === this.input;
    this.lines.forEach((line, index) => {
      const hasCursor = index === this.row;
      const key = `${line.join('')}|${hasCursor ? this.position : -1}|${this.cols}`;
      if (this.drawn[index] === key && children[index]) return;
      this.drawn[index] = key;
      const element = children[index] ?? this.element.appendChild(document.createElement('div'));
      const rows = this.rowsOf(line, hasCursor).map((row) => row.join(''));
      if (!hasCursor) {
        element.textContent = rows.join('\n');
        return;
      }
      // The cursor's cell, in a row of its own or the last.
      const rowIndex = Math.floor(this.position / this.cols);
      const column = this.position % this.cols;
      const text = rows.map((row, i) => (i === rowIndex ? row.padEnd(column + 1) : row));
      const before = text.slice(0, rowIndex).map((row) => `${row}\n`).join('') + text[rowIndex].slice(0, column);
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = text[rowIndex][column];
      const after = text[rowIndex].slice(column + 1) + text.slice(rowIndex + 1).map((row) => `\n${row}`).join('');
      element.replaceChildren(before, cursor, after);
    });
    this.element.classList.toggle('focused', focused);
    // Scrolled to the end as the frame is laid out, not laid out for it here.
    if (!this.scrolling) {
      this.scrolling = true;
      requestAnimationFrame(() => {
        this.scrolling = false;
        this.element.scrollTop = this.element.scrollHeight;
      });
    }
    this.speak();
  }

  // What was written, as lines for the live region; the latest lines kept.
  speak() {
    const text = this.unspoken.trim();
    this.unspoken = '';
    if (text === '') return;
    const paragraph = document.createElement('p');
    paragraph.textContent = text;
    this.spoken.append(paragraph);
    while (this.spoken.children.length > 20) this.spoken.firstChild.remove();
  }

  listen() {
    const sequences = {
      ArrowUp: '\x1b[A',
      ArrowDown: '\x1b[B',
      ArrowRight: '\x1b[C',
      ArrowLeft: '\x1b[D',
      Home: '\x1b[H',
      End: '\x1b[F',
      Insert: '\x1b[2~',
      Delete: '\x1b[3~',
      PageUp: '\x1b[5~',
      PageDown: '\x1b[6~',
      F1: '\x1bOP',
      F2: '\x1bOQ',
      F3: '\x1bOR',
      F4: '\x1bOS',
      F5: '\x1b[15~',
      F6: '\x1b[17~',
      F7: '\x1b[18~',
      F8: '\x1b[19~',
      F9: '\x1b[20~',
      F10: '\x1b[21~',
      F11: '\x1b[23~',
      F12: '\x1b[24~',
      Escape: '\x1b',
      Enter: '\r',
      Backspace: '\x7f',
    };
    const mac = /Mac|iPhone|iPad/.test(navigator.platform);
    this.input.addEventListener('keydown', (event) => {
      if (event.isComposing || event.keyCode === 229 || event.metaKey) return;
      let data = null;
      if (event.ctrlKey && !event.altKey && /^[a-z]$/i.test(event.key)) {
        const letter = event.key.toLowerCase();
        // Copy and paste as everywhere; Ctrl-C with nothing selected is a key like the others.
        if (letter === 'v' || letter === 'r' || (letter === 'c' && !document.getSelection().isCollapsed)) return;
        data = String.fromCharCode(letter.charCodeAt(0) - 96);
      } else if (event.altKey && !event.ctrlKey && !mac && event.key.length === 1) {
        data = `\x1b${event.key}`;
      } else if (Object.hasOwn(sequences, event.key) && !event.ctrlKey && !event.altKey) {
        data = sequences[event.key];
      }
      // Tab and Shift+Tab are left to the page: they leave the console.
      if (data === null) return;
      event.preventDefault();
      this.onInput(data);
    });
    // Text typed, composed or given by a phone's keyboard.
    this.input.addEventListener('beforeinput', (event) => {
      if (event.inputType === 'deleteContentBackward') {
        event.preventDefault();
        this.onInput('\x7f');
      }
    });
    this.input.addEventListener('input', (event) => {
      if (!event.isComposing) this.take();
    });
    this.input.addEventListener('compositionend', () => this.take());
    this.input.addEventListener('paste', (event) => {
      event.preventDefault();
      this.paste(event.clipboardData.getData('text/plain'));
    });
    this.input.addEventListener('focus', () => this.schedule());
    this.input.addEventListener('blur', () => this.schedule());
    // A click on the screen types there again, unless it selected text.
    this.element.addEventListener('mouseup', () => {
      if (document.getSelection().isCollapsed) this.focus();
    });
  }

  take() {
    const text = this.input.value;
    this.input.value = '';
    if (text !== '') this.onInput(text.replace(/\r\n?|\n/g, '\r'));
  }

  // Pasted text: each line end one Enter.
  paste(text) {
    this.onInput(text.replace(/\r\n?|\n/g, '\r'));
  }
}

// The console's line editing: what is typed is echoed and can be edited with
// Backspace, and a line reaches the program only when Enter is pressed.
'use strict';

class LineDiscipline {
  // `echo(bytes)` shows code page 437 bytes on the terminal.
  constructor(echo) {
    this.echo = echo;
    this.line = []; // the line being typed: [byte, how many cells its echo took]
    this.ready = []; // bytes handed over, not yet read
    this.waiting = null; // the reader waiting for a line, if any
  }

  // Takes what the terminal sends for the keys pressed (or text pasted).
  type(data) {
    for (const character of data) {
      if (character === '\r') this.enter();
      else if (character === '\x7f' || character === '\b') this.backspace();
      else if (character === '\x1a') this.put(26); // Ctrl-Z: the end of the input, in the line
      else if (character >= ' ') this.put(CodePage437.byteOf(character));
      // Other control keys and escape sequences (arrows, function keys) do nothing.
    }
  }

  put(byte) {
    // A control byte echoes as ^ and its letter, as the console shows it.
    const shown = byte < 32 ? [0x5e, byte + 64] : [byte];
    this.line.push([byte, shown.length]);
    this.echo(shown);
  }

  backspace() {
    const last = this.line.pop();
    if (last === undefined) return;
    const [, cells] = last;
    const back = [];
    for (let i = 0; i < cells; i++) back.push(8, 32, 8);
    this.echo(back);
  }

  // The line and CR LF go to the program, as the console hands over a typed line.
  enter() {
    this.echo([13, 10]);
    this.ready.push(...this.line.map(([byte]) => byte), 13, 10);
    this.line = [];
    if (this.waiting) {
      const wake = this.waiting;
      this.waiting = null;
      wake();
    }
  }

  hasInput() {
    return this.ready.length > 0;
  }

  // Resolves once a line has been handed over.
  nextLine() {
    return new Promise((resolve) => {
      this.waiting = resolve;
    });
  }

  // Takes up to `size` of the bytes handed over.
  take(size) {
    return this.ready.splice(0, size);
  }
}

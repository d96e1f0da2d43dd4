// The console's line editing: keys are taken when the program reads, echoed
// and edited with Backspace, and a line reaches the program only when Enter
// is pressed. Keys typed before the program reads (while it loads or writes,
// or the lines of a paste after the one being read) wait their turn, in order.
'use strict';

class LineDiscipline {
  // `echo(bytes)` shows code page 437 bytes on the console.
  constructor(echo) {
    this.echo = echo;
    this.keys = []; // typed and not yet taken: one character each, from `next` on
    this.next = 0;
    this.line = []; // the line being typed: [byte, how many cells its echo took]
    this.ready = []; // bytes handed over, not yet read
    this.waiting = null; // the reader waiting for a line, if any
    this.half = ''; // the first half of a surrogate pair, until its second comes
  }

  // Takes what the keyboard sends (or text pasted), in Unicode. A key's
  // escape sequence (arrows, function keys, Alt with a key) is dropped whole:
  // the line editing does nothing with them, and a part of one typed into the
  // line would be read as something else.
  type(data) {
    // A character beyond 16 bits may come in two halves (Firefox types them so).
    let whole = this.half + data;
    this.half = '';
    if (/[\ud800-\udbff]$/.test(whole)) {
      this.half = whole.slice(-1);
      whole = whole.slice(0, -1);
    }
    const text = [...whole.normalize('NFC')];
    for (let i = 0; i < text.length; i++) {
      if (text[i] === '\x1b') i = LineDiscipline.sequenceEnd(text, i);
      else this.keys.push(text[i]);
    }
    if (this.waiting && this.cook()) {
      const wake = this.waiting;
      this.waiting = null;
      wake();
    }
  }

  // The index of the last character of the escape sequence at `start`.
  static sequenceEnd(text, start) {
    const next = text[start + 1];
    if (next === '[') {
      // Control sequence: parameter and intermediate bytes, then one final byte.
      let i = start + 2;
      while (i < text.length && text[i] >= ' ' && text[i] <= '?') i++;
      return Math.min(i, text.length - 1);
    }
    if (next === 'O') return Math.min(start + 2, text.length - 1); // a function key: one more byte
    return Math.min(start + 1, text.length - 1); // Alt with a key, or Escape alone
  }

  // Edits waiting keys into the line until Enter hands it over; true once a
  // line is there to read. The keys after Enter wait for the next read.
  cook() {
    while (this.ready.length === 0 && this.next < this.keys.length) {
      const character = this.keys[this.next++];
      if (character === '\r') this.enter();
      else if (character === '\x7f' || character === '\b') this.backspace();
      else if (character === '\x1a') this.put(26); // Ctrl-Z: the end of the input, in the line
      else if (character >= ' ') this.put(CodePage437.byteOf(character));
      // Other control keys do nothing.
    }
    if (this.next === this.keys.length) {
      this.keys = [];
      this.next = 0;
    }
    return this.ready.length > 0;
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
    for (const [byte] of this.line) this.ready.push(byte);
    this.ready.push(13, 10);
    this.line = [];
  }

  // Whether a line is there to read, taking waiting keys into it first.
  hasInput() {
    return this.ready.length > 0 || this.cook();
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

// The console's line editing: keys are taken when the program reads, echoed
// and edited with Backspace, and a line reaches the program only when Enter
// is pressed. Keys typed before the program reads (while it loads or writes,
// or the lines of a paste after the one being read) wait their turn, in order.
// Defines LineDiscipline. Uses CodePage437, Intl.Segmenter.
'use strict';

class LineDiscipline {
  // The keys besides text that the console acts on.
  static erase = 'erase'; // Backspace: the last character typed taken back
  static enter = 'enter'; // the line handed over
  static end = 'end'; // Ctrl+Z: byte 26, the end of the input, in the line
  static interrupt = 'interrupt'; // Ctrl+C: the program ended at its read, the keys typed ahead dropped
  // The exit status then: 0xC000013A (STATUS_CONTROL_C_EXIT), as Windows
  // ends a console program on Ctrl-C, as a signed 32-bit status (cmd's %ERRORLEVEL%).
  static interruptedStatus = -1073741510;

  // `echo(bytes)` shows code page 437 bytes on the console.
  constructor(echo) {
    this.echo = echo;
    this.keys = []; // typed and not yet taken: actions and characters, from `next` on
    this.next = 0;
    this.line = []; // the line being typed: { text, byte, cells } a character as a person sees it
    this.ready = []; // bytes handed over, not yet read
    this.waiting = null; // the reader waiting for a line, if any
    this.half = ''; // the first half of a surrogate pair, until its second comes
    this.interrupted = false; // Ctrl+C pressed: the next read ends the program
  }

  // Takes an action, or text typed or pasted in Unicode (its line ends are Enter).
  type(action) {
    if (action === LineDiscipline.interrupt) {
      this.interrupted = true;
      this.keys = [];
      this.next = 0;
    } else if (action === LineDiscipline.erase || action === LineDiscipline.enter || action === LineDiscipline.end) {
      this.keys.push(action);
    } else {
      // A character beyond 16 bits may come in two halves (Firefox types them so).
      let whole = this.half + action;
      this.half = '';
      if (/[\ud800-\udbff]$/.test(whole)) {
        this.half = whole.slice(-1);
        whole = whole.slice(0, -1);
      }
      whole.split(/\r\n?|\n/).forEach((part, i) => {
        if (i > 0) this.keys.push(LineDiscipline.enter);
        if (part !== '') this.keys.push({ text: part });
      });
    }
    if (this.waiting && (this.interrupted || this.cook())) {
      const wake = this.waiting;
      this.waiting = null;
      wake();
    }
  }

  // Edits waiting keys into the line until Enter hands it over; true once a
  // line is there to read. The keys after Enter wait for the next read.
  cook() {
    while (this.ready.length === 0 && this.next < this.keys.length) {
      const key = this.keys[this.next++];
      if (key === LineDiscipline.enter) this.enter();
      else if (key === LineDiscipline.erase) this.backspace();
      else if (key === LineDiscipline.end) this.put({ text: '\u241a', byte: 26 });
      else this.add(key.text);
    }
    if (this.next === this.keys.length) {
      this.keys = [];
      this.next = 0;
    }
    return this.ready.length > 0;
  }

  // Text into the line, a character as a person sees it one byte: a mark or a
  // joiner typed on its own joins the character before it.
  add(text) {
    // ^Z stands apart: nothing joins it.
    const last = this.line.at(-1)?.byte >= 32 ? this.line.at(-1) : undefined;
    const joined = (last?.text ?? '') + text.replace(/[\0-\x1f\x7f]/g, ''); // control characters do nothing
    const characters = LineDiscipline.characters(joined).map(({ segment }) => segment);
    if (last && characters[0] !== last.text) {
      const byte = LineDiscipline.byteOf(characters[0]);
      if (byte === last.byte) last.text = characters[0];
      else {
        this.backspace();
        this.put({ text: characters[0], byte });
      }
    }
    for (const character of characters.slice(last ? 1 : 0)) {
      const byte = LineDiscipline.byteOf(character);
      if (byte !== null) this.put({ text: character, byte });
    }
  }

  // The byte of a character: none for one that shows nothing (a joiner or
  // a variation selector alone), a question mark where code page 437 has none.
  static byteOf(character) {
    const shown = character.replace(/[\p{Cf}\u{fe00}-\u{fe0f}]/gu, '').normalize('NFC');
    return shown === '' ? null : CodePage437.byteOf(shown);
  }

  // The characters of `text` as a person sees them (grapheme clusters), each
  // { segment, index }; the segmenter made at the first key, not as the page loads.
  static characters(text) {
    LineDiscipline.segmenter ??= new Intl.Segmenter(undefined, { granularity: 'grapheme' });
    return [...LineDiscipline.segmenter.segment(text)];
  }

  // Where the character of `text` that holds its code unit `index` starts
  // (the text's length at its end), found without going over all of it.
  static characterAt(text, index) {
    if (index >= text.length) return text.length;
    if (index <= 0) return 0;
    LineDiscipline.segmenter ??= new Intl.Segmenter(undefined, { granularity: 'grapheme' });
    return LineDiscipline.segmenter.segment(text).containing(index).index;
  }

  put(character) {
    // A control byte echoes as ^ and its letter, as the console shows it.
    const shown = character.byte < 32 ? [0x5e, character.byte + 64] : [character.byte];
    this.line.push({ ...character, cells: shown.length });
    this.echo(shown);
  }

  backspace() {
    const last = this.line.pop();
    if (last === undefined) return;
    const back = [];
    for (let i = 0; i < last.cells; i++) back.push(8, 32, 8);
    this.echo(back);
  }

  // The line and CR LF go to the program, as the console hands over a typed line.
  enter() {
    this.echo([13, 10]);
    for (const { byte } of this.line) this.ready.push(byte);
    this.ready.push(13, 10);
    this.line = [];
  }

  // Up to `size` of the bytes handed over: at once where a line is there
  // (the keys waiting taken into it first), else a promise of them once
  // Enter hands one over; after Ctrl+C, `{ exit }`, the status to end with.
  read(size) {
    if (this.interrupted) return this.ended();
    if (this.ready.length > 0 || this.cook()) return this.ready.splice(0, size);
    return new Promise((resolve) => {
      this.waiting = () => resolve(this.interrupted ? this.ended() : this.ready.splice(0, size));
    });
  }

  // Ctrl+C echoed as the console shows it, on a line of its own after.
  ended() {
    this.echo([0x5e, 0x43, 13, 10]);
    return { exit: LineDiscipline.interruptedStatus };
  }
}

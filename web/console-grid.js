// The console's text, kept apart from its drawing: lines of code page 437
// glyphs that wrap at the width, the cursor, and the oldest lines dropped
// once there are too many.
// Defines ConsoleGrid. Uses CodePage437.
'use strict';

class ConsoleGrid {
  constructor(maximumLines = 1000) {
    this.maximumLines = maximumLines; // lines kept, the oldest dropped first
    this.cols = 80;
    this.reset();
  }

  reset() {
    this.lines = [[]]; // the text, each line a list of glyphs; a line longer than a row wraps
    this.row = 0; // the cursor: its line and the cell in it
    this.position = 0;
    this.dropped = 0; // lines dropped at the top since the reset
  }

  // Takes code page 437 bytes: the glyph of each, but bell, backspace, tab,
  // line feed and carriage return acted on, as the console acts on them.
  // Returns the text written, with its tabs and line ends, to read out.
  write(bytes) {
    let text = '';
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
        text += '\t';
      } else if (byte === 10) {
        const column = this.position % this.cols;
        this.row++;
        if (this.row === this.lines.length) this.lines.push([]);
        this.position = column;
        text += '\n';
      } else if (byte === 13) {
        this.position = 0;
      } else {
        for (let i = line.length; i < this.position; i++) line[i] = ' ';
        const glyph = CodePage437.glyph(byte);
        line[this.position++] = glyph;
        text += glyph;
      }
    }
    const surplus = this.lines.length - this.maximumLines;
    if (surplus > 0) {
      this.lines.splice(0, surplus);
      this.row -= surplus;
      this.dropped += surplus;
    }
    return text;
  }

  // The new width: the lines wrap at it from now on.
  resize(cols) {
    this.cols = cols;
  }

  // The rows line `index` takes, as text: blanks at its end take none, the
  // cursor's cell does.
  rowsOf(index) {
    const line = this.lines[index];
    let length = line.length;
    while (length > 0 && (line[length - 1] === ' ' || line[length - 1] === undefined)) length--;
    if (index === this.row) length = Math.max(length, this.position + 1);
    const rows = [];
    for (let start = 0; start < Math.max(length, 1); start += this.cols) {
      let row = '';
      for (let i = start; i < Math.min(start + this.cols, length); i++) row += line[i] ?? ' ';
      rows.push(row);
    }
    return rows;
  }

  // Where the cursor is among its line's rows: [row, column].
  cursorCell() {
    return [Math.floor(this.position / this.cols), this.position % this.cols];
  }

  // Every row of the screen, blanks at their ends dropped.
  rows() {
    return this.lines.flatMap((line, index) => this.rowsOf(index).map((row) => row.replace(/ +$/, '')));
  }
}

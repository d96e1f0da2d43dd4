// Code page 437, the console's character set: the glyph of every byte, and
// the byte of every character it holds.
'use strict';

const CodePage437 = (() => {
  // 0 to 31 and 127 as the console draws them when they are not acted on.
  const low = ' ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
  const high =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
  const glyphs = [...low];
  for (let byte = 32; byte < 127; byte++) glyphs.push(String.fromCharCode(byte));
  glyphs.push('⌂');
  glyphs.push(...high);

  const bytes = new Map(glyphs.map((glyph, byte) => [glyph, byte]).filter(([, byte]) => byte >= 32));
  const questionMark = 0x3f;

  return {
    // The character the console shows for `byte`.
    glyph: (byte) => glyphs[byte],
    // The byte of a printable character, or a question mark where code page
    // 437 has none.
    byteOf: (character) => bytes.get(character) ?? questionMark,
  };
})();

// The documents print in the standard Helvetica, whose Western (WinAnsi) set holds Latin-1 and 27
// more signs (€, œ, the typographic dashes and quotes…). A character outside it would be written
// as two unrelated bytes and print as other signs, so every text is first brought to its nearest
// form inside the set: typographic spaces as a space, dashes and quotes as their Western forms,
// marked letters as their base letter, and anything else as a visible "?", never dropped silently.

const WIN_ANSI_EXTRAS = '€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ';

function inSet(code: number): boolean {
  return (code >= 0x20 && code <= 0x7e) || (code >= 0xa1 && code <= 0xff && code !== 0xad);
}

const EXTRA_CODES = new Set([...WIN_ANSI_EXTRAS].map((char) => char.codePointAt(0)!));

function printableChar(char: string): boolean {
  const code = char.codePointAt(0)!;
  return inSet(code) || EXTRA_CODES.has(code);
}

/** Signs that have a Western form but no decomposition to it. */
const NEAREST: Readonly<Record<string, string>> = {
  '\t': ' ',
  '\u2212': '-', // minus sign
  '\u2032': "'", '\u2035': "'", '\u201b': "'", '\u02b9': "'", '\u02bb': "'", '\u02bc': "'", '\u02bd': "'", '\u02c8': "'",
  '\u2033': '"', '\u2036': '"', '\u201f': '"', '\u301d': '"', '\u301e': '"',
  // Letters whose mark is drawn through them, which the decomposition leaves whole.
  'Ł': 'L', 'ł': 'l', 'Đ': 'D', 'đ': 'd', 'Ħ': 'H', 'ħ': 'h', 'Ŧ': 'T', 'ŧ': 't', 'ı': 'i', 'Ɨ': 'I', 'ɨ': 'i',
};

const MARK = /\p{M}/u;
const FORMAT = /\p{Cf}/u; // zero-width spaces and joiners, bidi controls, the soft hyphen: nothing to print
const SPACE = /\p{Zs}/u;
const DASH = /\p{Pd}/u;
const OPENING_OR_CLOSING_QUOTE = /[\p{Pi}\p{Pf}]/u;

const allPrintable = (text: string) => [...text].every(printableChar);

/**
 * The nearest printable form of a decomposition: with as many of its marks as the set has a
 * letter for (ễ gives ê), down to its bare letters (ș gives s); null when a letter itself is
 * missing from the set.
 */
function withPrintableMarks(decomposed: string): string | null {
  let chars = [...decomposed];
  for (;;) {
    const composed = chars.join('').normalize('NFC');
    if (allPrintable(composed)) return composed;
    let lastMark = chars.length - 1;
    while (lastMark >= 0 && !MARK.test(chars[lastMark])) lastMark -= 1;
    if (lastMark < 0) return null;
    chars = chars.filter((_char, index) => index !== lastMark);
  }
}

function nearestForm(char: string): string {
  if (printableChar(char)) return char;
  const near = NEAREST[char];
  if (near !== undefined) return near;
  if (char === '\u2028' || char === '\u2029') return '\n';
  if (SPACE.test(char)) return ' ';
  if (MARK.test(char) || FORMAT.test(char)) return '';
  if (DASH.test(char)) return '-';
  if (OPENING_OR_CLOSING_QUOTE.test(char)) return '"';
  return withPrintableMarks(char.normalize('NFD')) ?? withPrintableMarks(char.normalize('NFKD')) ?? '?';
}

const PLAIN = /^[\x20-\x7e\n]*$/;

/**
 * The text as the documents' font can print it, line breaks kept ("\r\n" and "\r" read as one).
 * Characters of the set stay as they are; nothing of the text disappears except invisible signs.
 */
export function printableText(text: string): string {
  if (PLAIN.test(text)) return text;
  let out = '';
  for (const char of text.replace(/\r\n?/g, '\n').normalize('NFC')) out += char === '\n' ? char : nearestForm(char);
  return out;
}

// Breaking texts into lines that fit a width in the current font. The writer's own splitter counts
// the font's kerning, which the page never applies, and lets the pieces of a long word run past the
// width; here widths are the glyphs' own advances, as the page draws them.
import type { jsPDF } from 'jspdf';
import { printableText } from './printable';

type Doc = jsPDF;

/** Width in mm of a printable text in the current font and size, as drawn. */
export function textWidth(doc: Doc, text: string): number {
  return glyphWidths(doc, text).reduce((sum, width) => sum + width, 0);
}

function glyphWidths(doc: Doc, text: string): number[] {
  const scale = doc.getFontSize() / doc.internal.scaleFactor;
  return doc.getCharWidthsArray(text, { doKerning: false }).map((unit) => unit * scale);
}

/** A word longer than the width, cut between its characters into pieces that fit. */
function cutWord(doc: Doc, word: string, width: number): string[] {
  const widths = glyphWidths(doc, word);
  const pieces: string[] = [];
  let start = 0;
  let used = 0;
  for (let i = 0; i < word.length; i += 1) {
    if (used + widths[i] > width && i > start) {
      pieces.push(word.slice(start, i));
      start = i;
      used = 0;
    }
    used += widths[i];
  }
  pieces.push(word.slice(start));
  return pieces;
}

/**
 * The lines of a text, in its printable form, broken at spaces and at its own line breaks so that
 * none is wider than `width` mm; a word wider than a whole line is cut between its characters.
 * Runs of spaces where a line breaks are dropped.
 */
export function wrapLines(doc: Doc, text: string, width: number): string[] {
  const lines: string[] = [];
  const space = textWidth(doc, ' ');
  for (const paragraph of printableText(text).split('\n')) {
    let line = '';
    let used = 0;
    for (const word of paragraph.split(/ +/)) {
      if (word === '') continue;
      const wordWidth = textWidth(doc, word);
      if (line !== '' && used + space + wordWidth <= width) {
        line += ` ${word}`;
        used += space + wordWidth;
        continue;
      }
      if (line !== '') lines.push(line);
      if (wordWidth <= width) {
        line = word;
        used = wordWidth;
        continue;
      }
      const pieces = cutWord(doc, word, width);
      lines.push(...pieces.slice(0, -1));
      line = pieces[pieces.length - 1];
      used = textWidth(doc, line);
    }
    lines.push(line);
  }
  return lines;
}

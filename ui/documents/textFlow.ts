// How the documents' blocks make room for texts that wrap. Every block is laid out at the places
// its layout gives for one-line texts; a text that takes more lines pushes everything after it in
// its flow down by those extra lines, so a long name or address grows its block instead of
// printing over the next text. Blocks side by side have a flow each; what follows them starts
// below the one that grew most.
import { draw, drawLine, lineStep, MM_PER_POINT, wrapText, type Align, type PdfDocument } from './page';
import { printableText } from './printable';

/** How far the letters reach below the baseline, as a share of the size (Helvetica). */
const DESCENT = 0.21;

/** Depth of the current font's letters below their baseline, in mm. */
export function descent(doc: PdfDocument): number {
  return doc.getFontSize() * MM_PER_POINT * DESCENT;
}

export interface FlowTextOptions {
  /** Wrapped within this many mm; without it the text keeps its own lines only. */
  width?: number;
  align?: Align;
}

export class TextFlow {
  /** @param pushed how far the texts are already pushed down (negative: lifted) */
  constructor(
    readonly doc: PdfDocument,
    private pushed = 0,
  ) {}

  /** How far the wrapped texts so far have pushed what follows, in mm. */
  get shift(): number {
    return this.pushed;
  }

  /** A flow for a block beside this one, starting from the same place. */
  branch(): TextFlow {
    return new TextFlow(this.doc, this.pushed);
  }

  /** Where a text laid out at y stands now. */
  at(y: number): number {
    return y + this.pushed;
  }

  /** The lines a text takes in the current font. */
  lines(text: string, width?: number): string[] {
    return width === undefined ? printableText(text).split('\n') : wrapText(this.doc, text, width);
  }

  /**
   * Draws a text whose first baseline the layout puts at y (moved by the shift), and pushes what
   * follows by its lines beyond the first. Answers the baseline of its last line.
   */
  text(text: string, x: number, y: number, { width, align = 'left' }: FlowTextOptions = {}): number {
    const lines = this.lines(text, width);
    const first = this.at(y);
    draw(this.doc, lines, x, first, align);
    const extra = (lines.length - 1) * lineStep(this.doc);
    this.pushed += extra;
    return first + extra;
  }

  /** A one-line text on the first line of a text drawn at `baseline` (from `at`); it pushes nothing. */
  beside(text: string, x: number, baseline: number, align: Align): void {
    draw(this.doc, text, x, baseline, align);
  }

  /** A straight line at a place of the layout, moved by the shift. */
  line(x1: number, y1: number, x2: number, y2: number): void {
    drawLine(this.doc, x1, this.at(y1), x2, this.at(y2));
  }
}

/** The largest shift among blocks laid side by side. */
export function deepest(...flows: readonly TextFlow[]): number {
  return Math.max(...flows.map((flow) => flow.shift));
}

export interface PageSpan {
  /** First baseline on a continuation page. */
  top: number;
  /** Lowest baseline allowed on any page. */
  lastBaseline: number;
}

/**
 * Draws lines from a first baseline y downward, one line step apart, going on at `top` of a new
 * page whenever the next line would stand below `lastBaseline`. Answers the last line's baseline.
 */
export function drawLinesAcrossPages(doc: PdfDocument, lines: readonly string[], x: number, y: number, span: PageSpan): number {
  const step = lineStep(doc);
  let baseline = y;
  lines.forEach((line, index) => {
    if (index > 0) baseline += step;
    if (baseline > span.lastBaseline) {
      doc.addPage();
      baseline = span.top;
    }
    draw(doc, line, x, baseline, 'left');
  });
  return baseline;
}

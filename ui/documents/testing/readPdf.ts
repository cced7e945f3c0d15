// Test support: reads a built document back with poppler's tools, as a user's viewer would.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { PdfDocument } from '../page';

const MM_PER_PT = 25.4 / 72;

export interface PdfWord {
  text: string;
  /** Millimetres from the page's top-left corner. */
  xMin: number;
  xMax: number;
  yMin: number;
  yMax: number;
}

export interface PdfReading {
  /** Each page's text in drawing order, one drawn line per line. */
  pages: string[];
  /** Each page's size in millimetres, rounded to 0.01. */
  sizes: Array<{ width: number; height: number }>;
  /** Each page's words with their boxes. */
  words: PdfWord[][];
}

const round = (value: number) => Math.round(value * 100) / 100;

function decodeEntities(text: string): string {
  return text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&#(\d+);/g, (_m, code: string) => String.fromCodePoint(Number(code)))
    .replace(/&amp;/g, '&');
}

function parseWords(html: string): PdfWord[][] {
  return html.split('<page').slice(1).map((page) =>
    [...page.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
      (m) => ({
        text: decodeEntities(m[5]),
        xMin: round(Number(m[1]) * MM_PER_PT),
        yMin: round(Number(m[2]) * MM_PER_PT),
        xMax: round(Number(m[3]) * MM_PER_PT),
        yMax: round(Number(m[4]) * MM_PER_PT),
      }),
    ),
  );
}

/**
 * Reads a file's bytes back. With VELORANE_KEEP_PDFS naming a folder, the file is also kept there
 * under `name`, to be looked at (pdftoppm -png).
 */
export function readPdfBytes(bytes: Uint8Array, name = 'document'): PdfReading {
  const dir = mkdtempSync(path.join(tmpdir(), 'velorane-pdf-'));
  try {
    const file = path.join(dir, 'document.pdf');
    writeFileSync(file, bytes);
    const keep = process.env.VELORANE_KEEP_PDFS;
    if (keep) writeFileSync(path.join(keep, `${name}.pdf`), bytes);
    const run = (tool: string, args: string[]) => execFileSync(tool, args, { encoding: 'utf8' });
    const text = run('pdftotext', ['-raw', '-enc', 'UTF-8', file, '-']);
    const pages = text.split('\f').slice(0, -1);
    const info = run('pdfinfo', ['-f', '1', '-l', String(Math.max(pages.length, 1)), file]);
    const sizes = [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => ({
      width: round(Number(m[1]) * MM_PER_PT),
      height: round(Number(m[2]) * MM_PER_PT),
    }));
    const words = parseWords(run('pdftotext', ['-bbox', '-enc', 'UTF-8', file, '-']));
    return { pages, sizes, words };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function readPdf(doc: PdfDocument, name?: string): PdfReading {
  return readPdfBytes(new Uint8Array(doc.output('arraybuffer')), name);
}

/** The first word of a page whose text is exactly `text`. */
export function findWord(words: PdfWord[], text: string): PdfWord {
  const found = words.find((word) => word.text === text);
  if (!found) throw new Error(`no word «${text}» in ${words.map((w) => w.text).join(' ')}`);
  return found;
}

/** Lines of a page's text, trimmed, without empty ones. */
export function linesOf(page: string): string[] {
  return page.split('\n').map((line) => line.trim()).filter((line) => line !== '');
}

/**
 * The straight lines of a document's uncompressed content, in drawing order: from and to in mm
 * from the top-left corner of a page `pageHeight` mm high.
 */
export function lineSegments(pdfText: string, pageHeight: number): Array<{ x1: number; y1: number; x2: number; y2: number }> {
  const mm = (pt: string) => round((Number(pt) * 25.4) / 72);
  return [...pdfText.matchAll(/([\d.]+) ([\d.]+) m\n([\d.]+) ([\d.]+) l\nS/g)].map((m) => ({
    x1: mm(m[1]),
    y1: round(pageHeight - mm(m[2])),
    x2: mm(m[3]),
    y2: round(pageHeight - mm(m[4])),
  }));
}

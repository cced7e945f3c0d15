// What one screen's benchmark reports, and what it gets to work with.
import type { FixtureTable } from './fixture';

export type FigureKind = 'start' | 'tab' | 'key' | 'write' | 'task';

/** The targets of the five-year shop, per kind of figure. */
export const TARGET_MS: Readonly<Record<FigureKind, number>> = {
  start: 2_000,
  tab: 500,
  key: 100,
  write: 200,
  task: 200,
};

export interface Figure {
  screen: string;
  measure: string;
  kind: FigureKind;
  /** The slowest of the timed runs (keystrokes: the slowest keystroke). */
  ms: number;
  /** The same result worked out by a bare pass over the records in memory, when there is one. */
  bareMs?: number;
  /** Extra facts for the report (rows shown, keystrokes timed). */
  note?: string;
}

export interface BenchContext {
  /** Every record of the tables the screen declared, read straight from the store. */
  tables: Record<string, any[]>;
  log(text: string): void;
}

export interface ScreenBench {
  /** Name in the report. */
  screen: string;
  /** The tab of the bottom bar that shows it. */
  tab: string;
  /** Tables its bare passes read. */
  tables: readonly FixtureTable[];
  run(context: BenchContext): Promise<Figure[]>;
}

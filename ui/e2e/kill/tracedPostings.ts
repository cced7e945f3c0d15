// Sales posted in the real shell run under strace, and each sale's order of events read from
// the record: its records written to the store's log, the log synced, then the page told. The
// tracer holds every sync a while after it returns, so a page told before its sync was done
// would be told too early by at least that while, however fast the disk.
import { cpSync, mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { SHELL_BINARY } from '../harness/shell';
import { readFileTrace, tracedBinary, type FileEvent } from './fileTrace';
import { shopStoreFolder } from './levelDbLog';
import { PostingShell } from './shellLane';

type SyncEvent = Extract<FileEvent, { kind: 'sync' }>;
const ACK = /velorane-kill \{\\?"kind\\?":\\?"posted\\?",\\?"lane\\?":\\?"[^"\\]*\\?",\\?"saleId\\?":(\d+)/;

/** A HOME whose shop the posting page has filled, with nothing else in its store. */
export async function seededHome(home: string, page: string): Promise<void> {
  mkdirSync(home, { recursive: true });
  const seeding = await PostingShell.start(home, page, 'base', { post: false });
  const report = await seeding.report();
  await seeding.kill();
  if (!report.seeded) throw new Error('the store was not empty');
}

function readFolder(folder: string): Map<string, Buffer> {
  const files = new Map<string, Buffer>();
  for (const name of readdirSync(folder)) {
    const file = path.join(folder, name);
    if (statSync(file).isFile()) files.set(file, readFileSync(file));
  }
  return files;
}

export interface Recording {
  /** The shop's store folder in the recorded HOME. */
  store: string;
  /** Its files when the shell started: full path to bytes. */
  initial: Map<string, Buffer>;
  events: FileEvent[];
}

/** Starts the shell under strace on a copy of `baseHome` at `home`, posts `sales` sales, kills it. */
export async function recordPostings(baseHome: string, home: string, page: string, sales: number, traceFile: string, holdUs: number): Promise<Recording> {
  cpSync(baseHome, home, { recursive: true });
  const store = shopStoreFolder(home);
  const initial = readFolder(store);
  const traced = await PostingShell.start(home, page, 'record', { binary: tracedBinary(path.dirname(home), SHELL_BINARY, traceFile, holdUs) });
  try {
    // Each wait has its own time limit: a long run under the tracer is awaited a few sales at a time.
    for (let count = 5; count < sales + 5; count += 5) await traced.untilPosted(Math.min(count, sales));
  } finally {
    await traced.kill(true);
  }
  const sizes = new Map([...initial].map(([file, bytes]) => [file, bytes.length]));
  return { store, initial, events: readFileTrace(readFileSync(traceFile, 'latin1'), store, sizes) };
}

/** Sale number → when the page first printed that it was posted. */
export function acknowledgements(events: FileEvent[]): Map<number, number> {
  const acks = new Map<number, number>();
  for (const event of events) {
    if (event.kind !== 'stderr') continue;
    const match = ACK.exec(event.text);
    if (match && !acks.has(Number(match[1]))) acks.set(Number(match[1]), event.at);
  }
  return acks;
}

export interface SaleOrder {
  saleId: number;
  /** The first sync of a store log whose unsynced bytes held the sale's records. */
  sync?: SyncEvent;
  ack: number;
}

export function saleOrders(events: FileEvent[], acks: Map<number, number>): SaleOrder[] {
  const found = new Map<number, SyncEvent>();
  const unsynced = new Map<string, Buffer[]>();
  for (const event of events) {
    if (event.kind === 'write' && event.file.endsWith('.log')) unsynced.set(event.file, [...(unsynced.get(event.file) ?? []), event.data]);
    if (event.kind !== 'sync') continue;
    const text = Buffer.concat(unsynced.get(event.file) ?? []).toString('latin1');
    unsynced.delete(event.file);
    // A new sale's stock movements name it; an edit's say "modifiée".
    for (const match of text.matchAll(/Vente #(\d+)(?!\d)/g)) if (!found.has(Number(match[1]))) found.set(Number(match[1]), event);
  }
  return [...acks].map(([saleId, ack]) => ({ saleId, sync: found.get(saleId), ack }));
}

const quantile = (sorted: number[], q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (seconds: number) => `${(seconds * 1000).toFixed(1)} ms`;

/**
 * Acknowledged sales that the page heard of while a log write made before their sync was still
 * not on the disk: none synced that log since, nor was it removed (the engine removes a log only
 * once a synced table holds its records). Such a write is the start of the sale's transaction in
 * a log the engine closed without a sync when it went on in a new one.
 */
export function saleStartsUnsynced(events: FileEvent[], orders: SaleOrder[]): number[] {
  const ackAt = new Map<number, number>();
  events.forEach((event, index) => {
    if (event.kind !== 'stderr') return;
    const match = ACK.exec(event.text);
    if (match && !ackAt.has(Number(match[1]))) ackAt.set(Number(match[1]), index);
  });
  // Each log write's index, and that of the first sync or removal of its log after it.
  const writes: { at: number; settled: number }[] = [];
  const open = new Map<string, number[]>();
  events.forEach((event, index) => {
    if (event.kind === 'write' && event.file.endsWith('.log')) {
      writes.push({ at: index, settled: Number.POSITIVE_INFINITY });
      open.set(event.file, [...(open.get(event.file) ?? []), writes.length - 1]);
    } else if ((event.kind === 'sync' || event.kind === 'unlink') && open.has(event.file)) {
      for (const write of open.get(event.file) ?? []) writes[write].settled = index;
      open.delete(event.file);
    }
  });
  return orders
    .filter((order) => {
      const sync = order.sync ? events.indexOf(order.sync) : -1;
      const ack = ackAt.get(order.saleId) ?? -1;
      return sync >= 0 && writes.some((write) => write.at < sync && write.settled > ack);
    })
    .map((order) => order.saleId);
}

/**
 * The logs the engine started while the log before still held writes that no sync had put on
 * the disk, as "<old log> → <new log>": a transaction went on in the new log, and its start is
 * only in the system's cache until that old log is synced.
 */
export function logsStartedOverUnsyncedOnes(events: FileEvent[]): string[] {
  const dirty = new Set<string>();
  const started: string[] = [];
  for (const event of events) {
    if (event.kind === 'write' && event.file.endsWith('.log')) dirty.add(event.file);
    else if ((event.kind === 'sync' || event.kind === 'unlink') && dirty.has(event.file)) dirty.delete(event.file);
    else if (event.kind === 'create' && event.file.endsWith('.log') && dirty.size > 0) {
      started.push(`${[...dirty].map((file) => path.basename(file)).join(', ')} → ${path.basename(event.file)}`);
    }
  }
  return started;
}

export interface OrderFigures {
  /** Acknowledged sales whose records no sync of a log carried. */
  unsynced: number[];
  /** Acknowledged sales with an earlier log write, their transaction's start, not yet on the disk (saleStartsUnsynced). */
  startsUnsynced: number[];
  /** Acknowledged before their sync returned. */
  early: number[];
  /** Shortest time from a sale's sync returning to the page's line, in seconds. */
  shortestGap: number;
  lines: string[];
}

export function orderFigures(events: FileEvent[], holdUs: number): OrderFigures {
  const orders = saleOrders(events, acknowledgements(events));
  const synced = orders.filter((order): order is SaleOrder & { sync: SyncEvent } => order.sync !== undefined);
  const gaps = synced.map((order) => order.ack - order.sync.at).sort((a, b) => a - b);
  const syncTimes = events.filter((event): event is SyncEvent => event.kind === 'sync').map((sync) => sync.at - sync.started).sort((a, b) => a - b);
  const early = synced.filter((order) => order.ack < order.sync.at).map((order) => order.saleId);
  const startsUnsynced = saleStartsUnsynced(events, orders);
  const overUnsynced = logsStartedOverUnsyncedOnes(events);
  const logs = new Set(events.filter((event) => event.kind === 'write' && event.file.endsWith('.log')).map((event) => (event.kind === 'write' ? event.file : '')));
  const calls = [...new Set(synced.map((order) => order.sync.call))].join(', ');
  return {
    unsynced: orders.filter((order) => !order.sync).map((order) => order.saleId),
    startsUnsynced,
    early,
    shortestGap: gaps[0] ?? Number.NaN,
    lines: [
      `order: ${orders.length} acknowledged sales, ${synced.length} found in a synced log write (${calls}), ${orders.length - synced.length} without one, ${early.length} told before their sync returned`,
      `order: ${logs.size} store logs written, ${overUnsynced.length} started while the log before held writes not yet synced${overUnsynced.length > 0 ? ` (${overUnsynced.join('; ')})` : ''}; ${startsUnsynced.length} sales told while a log write from before their sync was not yet on the disk${startsUnsynced.length > 0 ? ` (${startsUnsynced.join(' ')})` : ''}`,
      `order: every sync held ${ms(holdUs / 1e6)} by the tracer; from a sale's sync returning to the page's line: min ${ms(gaps[0])}, median ${ms(quantile(gaps, 0.5))}, max ${ms(gaps[gaps.length - 1])}; the sync calls themselves: median ${ms(quantile(syncTimes, 0.5))}, max ${ms(syncTimes[syncTimes.length - 1])}`,
    ],
  };
}

// The changes each read-write transaction commits, as the records it stored and the ids it
// removed, handed to the shared reads once the store reports the commit, so they can keep their
// in-memory lists current without reading a table again. A transaction that aborts hands over
// nothing. Changes that did not pass through this page's database object (another page of the
// program, another connection to the same database) are only known by the tables they touched:
// those are reported as foreign, and the readers load those tables again.
import Dexie, { type DBCore, type DBCoreKeyRange, type DBCoreMutateRequest, type DBCoreMutateResponse, type Middleware } from 'dexie';
import { compareKeys } from './indexKeys';

/** A record as stored, with its `id`. */
export type StoredRow = { readonly id: number } & Readonly<Record<string, unknown>>;

/** What one write request did to one table. */
export type TableOp =
  | { readonly kind: 'put'; readonly rows: readonly StoredRow[] }
  | { readonly kind: 'delete'; readonly ids: readonly number[] }
  | { readonly kind: 'deleteRange'; readonly range: DBCoreKeyRange };

/**
 * The write requests of one committed transaction, per table, in the order they were made; or
 * "reload" for a table that the transaction rewrote in bulk (a restore), which is read again.
 */
export type CommittedChanges = ReadonlyMap<string, readonly TableOp[] | 'reload'>;

// Beyond this many records written to one table in one transaction, reading the table again after
// the commit is cheaper than copying every record as it is written.
export const BULK_WRITE_ROWS = 20_000;

export interface ChangeFeedListener {
  committed(changes: CommittedChanges): void;
  /** Tables changed outside this database object; `null`: possibly every table. */
  foreign(tables: ReadonlySet<string> | null): void;
  /** The connection closed (explicitly, or because the database is deleted or upgraded elsewhere). */
  closed(): void;
  /** The connection opened again after a close. */
  reopened(): void;
}

/** Whether the primary key `id` lies in a key range of the store's request. */
export function inKeyRange(range: DBCoreKeyRange, id: number): boolean {
  switch (range.type) {
    case 3: // any
      return true;
    case 4: // never
      return false;
    case 1: // equal
      return compareKeys(id, range.lower) === 0;
    default: {
      if (range.lower !== undefined) {
        const order = compareKeys(id, range.lower);
        if (order < 0 || (order === 0 && range.lowerOpen)) return false;
      }
      if (range.upper !== undefined) {
        const order = compareKeys(id, range.upper);
        if (order > 0 || (order === 0 && range.upperOpen)) return false;
      }
      return true;
    }
  }
}

// The records handed to readers must not follow later changes to the objects the writer passed
// in (the store keeps a copy made at the time of the request; so do the readers).
function copyOf(value: unknown): Record<string, unknown> {
  return structuredClone(value) as Record<string, unknown>;
}

function opOf(request: DBCoreMutateRequest, response: DBCoreMutateResponse): TableOp | undefined {
  const failed = (position: number) => response.failures[position] !== undefined;
  switch (request.type) {
    case 'add':
    case 'put': {
      const rows: StoredRow[] = [];
      request.values.forEach((value, position) => {
        if (failed(position)) return;
        const id = response.results?.[position] ?? request.keys?.[position] ?? (value as { id?: unknown }).id;
        if (typeof id !== 'number') return;
        const row = copyOf(value);
        row.id = id;
        rows.push(row as StoredRow);
      });
      return rows.length > 0 ? { kind: 'put', rows } : undefined;
    }
    case 'delete': {
      const ids = request.keys.filter((key, position) => typeof key === 'number' && !failed(position)) as number[];
      return ids.length > 0 ? { kind: 'delete', ids } : undefined;
    }
    case 'deleteRange':
      return response.numFailures > 0 ? undefined : { kind: 'deleteRange', range: request.range };
  }
}

type Pending = Map<string, TableOp[] | 'reload'>;

function rowsIn(ops: readonly TableOp[]): number {
  let rows = 0;
  for (const op of ops) if (op.kind === 'put') rows += op.rows.length;
  return rows;
}

class ChangeFeed {
  private readonly listeners = new Set<ChangeFeedListener>();
  // The change sets that this object handed over itself; the store announces them again
  // page-wide, and only those it did not hand over are foreign.
  private readonly handedOver = new WeakSet<object>();
  private connectionClosed = false;
  private stopForeign: (() => void) | undefined;

  constructor(private readonly database: Dexie) {
    database.on('close', () => {
      this.connectionClosed = true;
      for (const listener of this.listeners) listener.closed();
    });
    database.on(
      'ready',
      () => {
        if (!this.connectionClosed) return;
        this.connectionClosed = false;
        for (const listener of this.listeners) listener.reopened();
      },
      true,
    );
  }

  readonly middleware: Middleware<DBCore> = {
    stack: 'dbcore',
    name: 'SharedReadsChangeFeed',
    // Below every middleware of the store library, so the records are seen as they are stored.
    level: -10,
    create: (down) => {
      const pending = new WeakMap<object, Pending>();
      return {
        ...down,
        transaction: (stores, mode, options) => {
          const transaction = down.transaction(stores, mode, options);
          if (mode === 'readwrite') {
            const changes: Pending = new Map();
            pending.set(transaction, changes);
            const events = transaction as unknown as IDBTransaction & { mutatedParts?: object };
            events.addEventListener('complete', () => {
              pending.delete(transaction);
              if (events.mutatedParts) this.handedOver.add(events.mutatedParts);
              if (changes.size > 0) this.emitCommitted(changes);
            });
            events.addEventListener('abort', () => pending.delete(transaction));
          }
          return transaction;
        },
        table: (name) => {
          const table = down.table(name);
          return {
            ...table,
            mutate: (request) =>
              table.mutate(request).then((response) => {
                const changes = pending.get(request.trans);
                const ops = changes?.get(name);
                if (!changes || ops === 'reload') return response;
                const written = request.type === 'add' || request.type === 'put' ? request.values.length : 0;
                if (written > 0 && rowsIn(ops ?? []) + written > BULK_WRITE_ROWS) {
                  changes.set(name, 'reload');
                  return response;
                }
                const op = opOf(request, response);
                if (op) {
                  if (ops) ops.push(op);
                  else changes.set(name, [op]);
                }
                return response;
              }),
          };
        },
      };
    },
  };

  subscribe(listener: ChangeFeedListener): () => void {
    this.listeners.add(listener);
    this.stopForeign ??= this.listenForForeign();
    return () => {
      this.listeners.delete(listener);
      if (this.listeners.size === 0) {
        this.stopForeign?.();
        this.stopForeign = undefined;
      }
    };
  }

  private emitCommitted(changes: CommittedChanges): void {
    for (const listener of this.listeners) {
      try {
        listener.committed(changes);
      } catch (error) {
        console.error('Mise à jour des listes après une écriture impossible :', error);
      }
    }
  }

  private listenForForeign(): () => void {
    const prefix = `idb://${this.database.name}/`;
    const onMutated = (parts: Record<string, unknown>) => {
      if (this.handedOver.has(parts) || this.connectionClosed) return;
      let tables: Set<string> | null = new Set();
      for (const part of Object.keys(parts)) {
        if (part === 'all') tables = null;
        else if (tables && part.startsWith(prefix)) tables.add(part.slice(prefix.length).split('/')[0]);
      }
      if (tables !== null && tables.size === 0) return;
      for (const listener of this.listeners) listener.foreign(tables);
    };
    Dexie.on('storagemutated', onMutated);
    return () => Dexie.on('storagemutated').unsubscribe(onMutated);
  }
}

const feeds = new WeakMap<Dexie, ChangeFeed>();

/** Installs the change feed on a database object; call it before the first open. */
export function attachChangeFeed(database: Dexie): void {
  const feed = new ChangeFeed(database);
  feeds.set(database, feed);
  database.use(feed.middleware);
}

/** Follows the committed and foreign changes of a database object that has the feed installed. */
export function subscribeToChanges(database: Dexie, listener: ChangeFeedListener): () => void {
  const feed = feeds.get(database);
  if (!feed) throw new Error('Base sans suivi des écritures');
  return feed.subscribe(listener);
}

// Helpers for tests only (fake-indexeddb in Vitest): never imported by the program.
import Dexie from 'dexie';
import { vi } from 'vitest';
import { DB_NAME } from './constants';
import { db, ShopDatabase, type ShopDatabaseOptions, type TableName } from './db';

/**
 * Deletes the database and returns a new, unopened `ShopDatabase` over it, so ids start at 1.
 * Pass the previous instance to close it first (an open connection would block the deletion).
 */
export async function freshDatabase(
  previous?: Dexie,
  options: ShopDatabaseOptions = {},
): Promise<ShopDatabase> {
  previous?.close();
  await Dexie.delete(options.name ?? DB_NAME);
  return new ShopDatabase(options);
}

/**
 * Empties the shared `db` for tests that go through it (business functions default to it): closes
 * its connection, deletes the database, and lets it open again by itself on the next call, with
 * ids starting at 1.
 */
export async function resetSharedDatabase(): Promise<void> {
  db.close({ disableAutoOpen: false });
  await Dexie.delete(DB_NAME);
}

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

/** Opens a database with the raw store API, without Dexie (no version: the stored one). */
export function openRaw(
  name: string,
  version?: number,
  onUpgrade?: (raw: IDBDatabase, tx: IDBTransaction) => void,
): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const req = version === undefined ? indexedDB.open(name) : indexedDB.open(name, version);
    req.onupgradeneeded = () => onUpgrade?.(req.result, req.transaction!);
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
    req.onblocked = () => reject(new Error(`open of ${name} blocked`));
  });
}

/**
 * Writes a database as an older version of the program left it: the tables and indexes of a
 * declared schema (the form "++id, a, b") at the given on-disk version, filled with raw records.
 */
export async function createRawDatabase(
  name: string,
  onDiskVersion: number,
  stores: Readonly<Record<TableName, string>>,
  records: Partial<Record<TableName, object[]>> = {},
): Promise<void> {
  await Dexie.delete(name);
  const raw = await openRaw(name, onDiskVersion, (database) => {
    for (const [table, definition] of Object.entries(stores)) {
      const [key, ...indexes] = definition.split(',').map((part) => part.trim());
      const store = database.createObjectStore(table, {
        keyPath: key.replace(/^\+\+/, ''),
        autoIncrement: key.startsWith('++'),
      });
      for (const index of indexes.filter(Boolean)) store.createIndex(index, index);
    }
  });
  const tables = Object.keys(records);
  if (tables.length > 0) {
    const tx = raw.transaction(tables, 'readwrite');
    for (const table of tables) {
      for (const record of records[table as TableName] ?? []) tx.objectStore(table).put(record);
    }
    await new Promise<void>((resolve, reject) => {
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error);
    });
  }
  raw.close();
}

export interface RawSnapshot {
  version: number;
  indexes: Record<string, string[]>;
  records: Record<string, unknown[]>;
}

/** Reads the stored version, index names and every record, without Dexie. */
export async function readRawDatabase(name: string): Promise<RawSnapshot> {
  const raw = await openRaw(name);
  try {
    const tables = Array.from(raw.objectStoreNames);
    const snapshot: RawSnapshot = { version: raw.version, indexes: {}, records: {} };
    if (tables.length === 0) return snapshot;
    const tx = raw.transaction(tables, 'readonly');
    for (const table of tables) {
      const store = tx.objectStore(table);
      snapshot.indexes[table] = Array.from(store.indexNames).sort();
      snapshot.records[table] = await request(store.getAll());
    }
    return snapshot;
  } finally {
    raw.close();
  }
}

/** Numbers in [0, 1) from a seed, the same ones for the same seed, so a generated case can be built again. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * The engine's open as the shell's page meets it when another process holds the store: a plain
 * connection (no version) refused with the engine's own words, or let through; the store
 * library's (with a version) never answered, or let through.
 */
export function fakeEngineOpen(plain: 'refused' | 'through', library: 'unanswered' | 'through') {
  const realOpen = indexedDB.open.bind(indexedDB);
  return vi.spyOn(indexedDB, 'open').mockImplementation((name: string, version?: number) => {
    if (version === undefined ? plain === 'through' : library === 'through') return realOpen(name, version);
    const request = { onerror: null, onsuccess: null, onupgradeneeded: null, error: null } as unknown as IDBOpenDBRequest;
    if (version === undefined) {
      setTimeout(() => {
        Object.defineProperty(request, 'error', {
          value: new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError'),
        });
        request.onerror?.call(request, { preventDefault() {} } as unknown as Event);
      }, 5);
    }
    return request;
  });
}

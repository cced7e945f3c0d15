// The states a power cut could leave a folder in, built from the file events of a traced run.
//
// The disk model: a write reaches the disk when a sync of its file returns (until then the
// system may have written any of it, block by block, or none); creating, renaming, truncating
// and removing a file reach the disk in the order they were made, at once. At each change of
// what the disk holds, the states are: the disk as it was before, that file's unsynced bytes
// kept up to each 4 KiB block boundary (a torn write), its new length kept with zeros where the
// bytes were lost, and the disk after the change. A file system may also keep a write's new
// length while its bytes never reach the disk: for each unsynced write, the state where the
// writes before it are there, and it holds zeros in its place (and, separately, stale bytes: what
// the disk held there before, here bytes no writer wrote). Every page acknowledgement made before
// the next change returned must survive in a state; later ones may not.
import { createHash } from 'node:crypto';
import path from 'node:path';
import type { FileEvent } from './fileTrace';

export const DISK_BLOCK = 4096;

interface ModelFile {
  /** What the disk holds. */
  durable: Buffer;
  /** What the processes see: the disk with every write since applied. */
  seen: Buffer;
  /** Writes since the last sync, in order. */
  dirty: { offset: number; data: Buffer }[];
}

export interface DiskState {
  /** File name (relative to the folder) to bytes. */
  files: Map<string, Buffer>;
  /**
   * What the cut left: "after <event>", "torn <file> at <bytes>", "zeros <file> from <bytes>",
   * "zeroed <file> write <n> at <bytes>", "stale <file> write <n> at <bytes>".
   */
  label: string;
  /** Index in the events of the change this state stands before or after. */
  event: number;
  /** Nothing acknowledged at or after this time needs to be in the state. */
  deadline: number;
}

const place = (into: Buffer, offset: number, data: Buffer): Buffer => {
  const out = Buffer.alloc(Math.max(into.length, offset + data.length));
  into.copy(out);
  data.copy(out, offset);
  return out;
};

const resize = (bytes: Buffer, size: number): Buffer => (size <= bytes.length ? Buffer.from(bytes.subarray(0, size)) : place(bytes, size, Buffer.alloc(0)));

function durableFiles(files: Map<string, ModelFile>, folder: string): Map<string, Buffer> {
  return new Map([...files].map(([file, model]) => [path.relative(folder, file), model.durable]));
}

/** Bytes that no writer wrote, the same for the same place: what a disk held there before. */
export function staleBytes(size: number, seed: number): Buffer {
  const out = Buffer.alloc(size);
  let state = (seed ^ 0x9e3779b9) >>> 0;
  for (let at = 0; at < size; at += 1) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    out[at] = state >>> 24;
  }
  return out;
}

/** A hash of a state's files, to open each distinct state once. */
export function stateKey(files: Map<string, Buffer>): string {
  const hash = createHash('sha256');
  for (const name of [...files.keys()].sort()) hash.update(name).update('\0').update(String(files.get(name)?.length)).update('\0').update(files.get(name) as Buffer);
  return hash.digest('hex');
}

/**
 * Every power-cut state of `folder` over `events`, from the files it held when the trace began
 * (`initial`: full paths to bytes, all on the disk).
 */
export function powerCutStates(folder: string, initial: Map<string, Buffer>, events: FileEvent[]): DiskState[] {
  const files = new Map<string, ModelFile>([...initial].map(([file, bytes]) => [file, { durable: bytes, seen: bytes, dirty: [] }]));
  const states: DiskState[] = [];
  // States that hold until the next change of the disk.
  let waiting: DiskState[] = [];
  const model = (file: string) => {
    let found = files.get(file);
    if (!found) {
      found = { durable: Buffer.alloc(0), seen: Buffer.alloc(0), dirty: [] };
      files.set(file, found);
    }
    return found;
  };
  events.forEach((event, index) => {
    if (event.kind === 'write') {
      const file = model(event.file);
      file.seen = place(file.seen, event.offset, event.data);
      file.dirty.push({ offset: event.offset, data: event.data });
      return;
    }
    if (event.kind === 'stderr') return;
    if (event.kind === 'sync' && model(event.file).dirty.length === 0) return;
    if (event.kind === 'create' && files.has(event.file)) return;
    // A change of what the disk holds: the states before it held until it returned.
    for (const state of waiting) state.deadline = event.at;
    waiting = [];
    if (event.kind === 'sync') {
      const file = model(event.file);
      const name = path.relative(folder, event.file);
      const start = Math.min(...file.dirty.map((write) => write.offset));
      const end = Math.max(...file.dirty.map((write) => write.offset + write.data.length));
      for (let cut = (Math.floor(start / DISK_BLOCK) + 1) * DISK_BLOCK; cut < end; cut += DISK_BLOCK) {
        let torn = file.durable;
        for (const write of file.dirty) {
          if (write.offset < cut) torn = place(torn, write.offset, write.data.subarray(0, cut - write.offset));
        }
        states.push({ files: new Map([...durableFiles(files, folder), [name, torn]]), label: `torn ${name} at ${cut}`, event: index, deadline: event.at });
      }
      if (file.seen.length > file.durable.length) {
        const zeros = place(file.durable, file.seen.length, Buffer.alloc(0));
        states.push({ files: new Map([...durableFiles(files, folder), [name, zeros]]), label: `zeros ${name} from ${file.durable.length}`, event: index, deadline: event.at });
      }
      // Each write lost with its length kept: the writes before it there, the later ones not.
      let before = file.durable;
      file.dirty.forEach((write, number) => {
        for (const [kind, bytes] of [['zeroed', Buffer.alloc(write.data.length)], ['stale', staleBytes(write.data.length, write.offset)]] as const) {
          states.push({
            files: new Map([...durableFiles(files, folder), [name, place(before, write.offset, bytes)]]),
            label: `${kind} ${name} write ${number + 1} at ${write.offset}`,
            event: index,
            deadline: event.at,
          });
        }
        before = place(before, write.offset, write.data);
      });
      file.durable = file.seen;
      file.dirty = [];
    } else if (event.kind === 'create') {
      model(event.file);
    } else if (event.kind === 'truncate') {
      const file = model(event.file);
      file.seen = resize(file.seen, event.size);
      file.durable = resize(file.durable, event.size);
      file.dirty = file.dirty
        .filter((write) => write.offset < event.size)
        .map((write) => ({ offset: write.offset, data: write.data.subarray(0, event.size - write.offset) }));
    } else if (event.kind === 'rename') {
      const file = files.get(event.from);
      files.delete(event.from);
      if (file) files.set(event.to, file);
    } else if (event.kind === 'unlink') {
      files.delete(event.file);
    }
    const after = event.kind === 'rename' ? `rename ${path.relative(folder, event.from)} → ${path.relative(folder, event.to)}` : `${event.kind} ${path.relative(folder, event.file)}`;
    const state = { files: durableFiles(files, folder), label: `after ${after}`, event: index, deadline: Number.POSITIVE_INFINITY };
    states.push(state);
    waiting.push(state);
  });
  return states;
}

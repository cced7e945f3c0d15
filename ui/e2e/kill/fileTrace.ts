// The shell run under strace, and what its processes did to files read back from the trace: each
// write with its bytes and the offset it landed at, syncs, renames, truncations, removals, and
// the lines the shell wrote to its error output (the page's console, where it hears of a commit).
// Events are in the order strace saw them finish: a sync is "done" when its call returned.
import { chmodSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const TRACED = ['openat', 'write', 'pwrite64', 'writev', 'pwritev', 'lseek', 'fsync', 'fdatasync', 'ftruncate', 'rename', 'renameat', 'renameat2', 'unlink', 'unlinkat'];

/**
 * A script that starts `binary` under strace writing to `traceFile`. Each fsync and fdatasync
 * is held `syncDelayUs` after it returns: a page that hears of a commit only once its sync is
 * done hears of it at least that long after the sync, whatever the disk's speed.
 */
export function tracedBinary(dir: string, binary: string, traceFile: string, syncDelayUs: number): string {
  const script = path.join(dir, 'traced-velorane');
  const inject = syncDelayUs > 0 ? ` -e inject=fsync,fdatasync:delay_exit=${syncDelayUs}` : '';
  writeFileSync(
    script,
    `#!/bin/sh\nexec strace -f --seccomp-bpf -qq -ttt -T -y -x -s 16777216 -o '${traceFile}' -e trace=${TRACED.join(',')}${inject} '${binary}' "$@"\n`,
  );
  chmodSync(script, 0o755);
  return script;
}

export type FileEvent =
  | { kind: 'write'; file: string; offset: number; data: Buffer; at: number; pid: number }
  | { kind: 'sync'; call: string; file: string; started: number; at: number; pid: number }
  | { kind: 'truncate'; file: string; size: number; at: number; pid: number }
  | { kind: 'create'; file: string; at: number; pid: number }
  | { kind: 'rename'; from: string; to: string; at: number; pid: number }
  | { kind: 'unlink'; file: string; at: number; pid: number }
  | { kind: 'stderr'; text: string; at: number; pid: number };

/** One C string as strace prints it with -x, from its opening quote; answers the bytes and where it ends. */
function cString(text: string, from: number): { bytes: Buffer; end: number } {
  if (text[from] !== '"') throw new Error(`no string at ${from}: ${text.slice(from, from + 40)}`);
  const out: number[] = [];
  const simple: Record<string, number> = { n: 10, t: 9, r: 13, v: 11, f: 12, a: 7, b: 8, '\\': 92, '"': 34 };
  let at = from + 1;
  for (;;) {
    const c = text[at];
    if (c === undefined) throw new Error('string not closed');
    if (c === '"') break;
    if (c !== '\\') {
      out.push(c.charCodeAt(0));
      at += 1;
      continue;
    }
    const next = text[at + 1];
    if (next === 'x') {
      out.push(parseInt(text.slice(at + 2, at + 4), 16));
      at += 4;
    } else if (next in simple) {
      out.push(simple[next]);
      at += 2;
    } else if (/[0-7]/.test(next)) {
      const digits = /^[0-7]{1,3}/.exec(text.slice(at + 1))?.[0] as string;
      out.push(parseInt(digits, 8));
      at += 1 + digits.length;
    } else {
      throw new Error(`unknown escape \\${next}`);
    }
  }
  if (text.startsWith('...', at + 1)) throw new Error('string cut short by strace: raise -s');
  return { bytes: Buffer.from(out), end: at + 1 };
}

const FD_PATH = /^(-?\d+)<([^>]*)>/;
const LINE = /^(\d+) +(\d+\.\d+) (.*)$/;
const CALL = /^([a-z0-9_]+)\((.*)\) += (-?\d+|0x[0-9a-f]+)(?:<([^>]*)>)?(?: .*)?$/;

/**
 * Reads a trace into file events under `under` (and every line written to fd 2). Offsets of
 * plain writes follow each open file's position: opens, seeks and the writes before.
 */
export function readFileTrace(trace: string, under: string, initialSizes: Map<string, number>): FileEvent[] {
  const events: FileEvent[] = [];
  const pending = new Map<string, { text: string; started: number }>();
  // Where the next plain write on an open file lands: its position, or "end" when opened to append.
  const position = new Map<string, number | 'end'>();
  const sizes = new Map(initialSizes);
  // Files of the folder itself (its own syncs, after a file is made, change no file's bytes).
  const inside = (file: string) => file.startsWith(under + '/');
  for (const raw of trace.split('\n')) {
    const line = LINE.exec(raw);
    if (!line) continue;
    const pid = Number(line[1]);
    const time = Number(line[2]);
    let body = line[3];
    let started = time;
    const unfinished = body.indexOf(' <unfinished ...>');
    if (unfinished >= 0 && body.endsWith('<unfinished ...>')) {
      pending.set(`${pid}`, { text: body.slice(0, unfinished), started: time });
      continue;
    }
    const resumed = /^<\.\.\. ([a-z0-9_]+) resumed>(.*)$/.exec(body);
    if (resumed) {
      const start = pending.get(`${pid}`);
      if (!start) continue;
      pending.delete(`${pid}`);
      body = start.text + resumed[2];
      started = start.started;
    }
    // With -T each finished call ends with the time it took: it returned then.
    const took = /<(\d+\.\d+)>$/.exec(body);
    const returned = started + (took ? Number(took[1]) : 0);
    if (took) body = body.slice(0, took.index).trimEnd();
    const call = CALL.exec(body);
    if (!call) continue;
    const [, name, args, resultText, resultPath] = call;
    const result = Number(resultText);
    if (result < 0) continue;
    const fd = FD_PATH.exec(args);
    const file = fd?.[2] ?? '';
    // Threads share their process's descriptors: only the engine's own process opens the store.
    const key = `${fd?.[1]}:${file}`;
    if (name === 'openat') {
      if (resultPath === undefined || !inside(resultPath)) continue;
      const flags = /", ([A-Z_|]+)/.exec(args)?.[1] ?? '';
      const openKey = `${result}:${resultPath}`;
      position.set(openKey, flags.includes('O_APPEND') ? 'end' : 0);
      if (flags.includes('O_CREAT') && !sizes.has(resultPath)) {
        events.push({ kind: 'create', file: resultPath, at: returned, pid });
        sizes.set(resultPath, 0);
      }
      if (flags.includes('O_TRUNC')) {
        events.push({ kind: 'truncate', file: resultPath, size: 0, at: returned, pid });
        sizes.set(resultPath, 0);
      }
      continue;
    }
    if (name === 'write' && fd?.[1] === '2' && !inside(file)) {
      const { bytes } = cString(args, args.indexOf('"'));
      events.push({ kind: 'stderr', text: bytes.toString('latin1'), at: started, pid });
      continue;
    }
    if (['rename', 'renameat', 'renameat2', 'unlink', 'unlinkat'].includes(name)) {
      const paths: string[] = [];
      for (let at = args.indexOf('"'); at >= 0; at = args.indexOf('"', at)) {
        const { bytes, end } = cString(args, at);
        paths.push(bytes.toString('utf8'));
        at = end;
      }
      if (!paths.some(inside)) continue;
      if (paths.some((p) => !path.isAbsolute(p))) throw new Error(`relative path in ${body}`);
      if (name.startsWith('rename')) {
        events.push({ kind: 'rename', from: paths[0], to: paths[1], at: returned, pid });
        sizes.set(paths[1], sizes.get(paths[0]) ?? 0);
        sizes.delete(paths[0]);
      } else {
        events.push({ kind: 'unlink', file: paths[0], at: returned, pid });
        sizes.delete(paths[0]);
      }
      continue;
    }
    if (!fd || !inside(file)) continue;
    if (name === 'write' || name === 'pwrite64') {
      const { bytes, end } = cString(args, args.indexOf('"'));
      const data = bytes.subarray(0, result);
      let offset: number;
      if (name === 'pwrite64') {
        offset = Number(args.slice(end).split(',')[2]);
      } else {
        const at = position.get(key);
        if (at === undefined) throw new Error(`write on a file opened before the trace: ${body.slice(0, 200)}`);
        offset = at === 'end' ? sizes.get(file) ?? 0 : at;
        if (at !== 'end') position.set(key, offset + data.length);
      }
      sizes.set(file, Math.max(sizes.get(file) ?? 0, offset + data.length));
      events.push({ kind: 'write', file, offset, data, at: returned, pid });
    } else if (name === 'writev' || name === 'pwritev') {
      throw new Error(`vectored write not read here: ${body.slice(0, 200)}`);
    } else if (name === 'lseek') {
      position.set(key, result);
    } else if (name === 'fsync' || name === 'fdatasync') {
      events.push({ kind: 'sync', call: name, file, started, at: returned, pid });
    } else if (name === 'ftruncate') {
      const size = Number(args.slice(fd[0].length).split(',')[1]);
      sizes.set(file, size);
      events.push({ kind: 'truncate', file, size, at: returned, pid });
    }
  }
  return events;
}

// @vitest-environment node
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

// The interface's imports point one way: the store is the ground, screens stand on it, the frame
// picks the screens. A loop (even through a props type) means two modules can't be read, moved or
// tested apart; this walks every import of ui/ as the compiler resolves it and names each loop,
// and each import that reaches up from a layer to one above it.

const UI = fileURLToPath(new URL('..', import.meta.url));
const SKIPPED_FOLDERS = new Set(['node_modules', 'dist']);
const RESOLUTION: ts.CompilerOptions = { module: ts.ModuleKind.ESNext, moduleResolution: ts.ModuleResolutionKind.Bundler };

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return SKIPPED_FOLDERS.has(entry.name) ? [] : sourceFiles(file);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') ? [file] : [];
  });
}

/** Each module of ui/ (path from ui/) with the modules of ui/ it imports: static, type-only, re-exported or dynamic. */
function importGraph(): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const file of sourceFiles(UI)) {
    const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true);
    const targets = importedFiles.flatMap(({ fileName }) => {
      const resolved = ts.resolveModuleName(fileName, file, RESOLUTION, ts.sys).resolvedModule;
      if (!resolved || resolved.isExternalLibraryImport) return [];
      const target = path.relative(UI, resolved.resolvedFileName);
      return target.startsWith('..') ? [] : [target];
    });
    graph.set(path.relative(UI, file), [...new Set(targets)]);
  }
  return graph;
}

/**
 * One loop per knot of mutually reachable modules, as the path that goes round it (first module
 * repeated at the end); mending it shows the knot's next loop, if any.
 */
function importLoops(graph: Map<string, string[]>): string[][] {
  // Tarjan's strongly connected components; each one larger than a module (or a module that
  // imports itself) holds at least one loop, which a breadth-first walk inside it then names.
  const order = new Map<string, number>();
  const lowest = new Map<string, number>();
  const stack: string[] = [];
  const components: string[][] = [];
  const visit = (module: string) => {
    order.set(module, order.size);
    lowest.set(module, order.get(module)!);
    stack.push(module);
    for (const next of graph.get(module) ?? []) {
      if (!order.has(next)) {
        visit(next);
        lowest.set(module, Math.min(lowest.get(module)!, lowest.get(next)!));
      } else if (stack.includes(next)) {
        lowest.set(module, Math.min(lowest.get(module)!, order.get(next)!));
      }
    }
    if (lowest.get(module) !== order.get(module)) return;
    const component: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      component.push(member);
    } while (member !== module);
    if (component.length > 1 || graph.get(module)?.includes(module)) components.push(component);
  };
  for (const module of graph.keys()) if (!order.has(module)) visit(module);

  return components.map((component) => {
    const inside = new Set(component);
    const start = [...component].sort()[0];
    const cameFrom = new Map<string, string>();
    const queue = [start];
    while (queue.length > 0) {
      const module = queue.shift()!;
      for (const next of graph.get(module) ?? []) {
        if (!inside.has(next)) continue;
        if (next === start) {
          const loop = [start];
          for (let at: string | undefined = module; at !== undefined && at !== start; at = cameFrom.get(at)) loop.splice(1, 0, at);
          return [...loop, start];
        }
        if (!cameFrom.has(next)) {
          cameFrom.set(next, module);
          queue.push(next);
        }
      }
    }
    return [...component, component[0]];
  });
}

const isTest = (module: string) => /\.test\.tsx?$/.test(module);

/**
 * The layers of the program, lowest first, as folders of ui/ (or one file). A module imports its
 * own layer and the layers below, never one above. The store (the records and the reads that
 * hold them in memory) is the ground. The backup file's format, reader and writer come next: the
 * bridge saves and opens such files for the backup panel, so both take them from below. Then
 * the bridge, which knows the shell; the form and list pieces the screens share; the screens and
 * their rules, which may use one another (the loop check keeps those one way); the frame, which
 * picks the screens; and the entry point.
 */
const LAYERS: readonly (readonly string[])[] = [
  ['store/'],
  ['backup/format/'],
  ['bridge/'],
  ['forms/', 'lists/'],
  ['products/', 'contacts/', 'cash/', 'sales/', 'documents/', 'debts/', 'dashboard/', 'inventory/', 'config/', 'staff/', 'backup/'],
  ['frame/'],
  ['main.tsx'],
];

/** Tests, the end-to-end kits and the build's configuration: they may reach any layer. */
const outsideTheProgram = (module: string) => isTest(module) || /^(e2e|test)\//.test(module) || /^[^/]+\.config\.ts$/.test(module);

const slashed = (module: string) => module.split(path.sep).join('/');

/** The layer of a module: the one of its longest folder in `LAYERS`; -1 when none holds it. */
function layerOf(module: string): number {
  let layer = -1;
  let longest = 0;
  LAYERS.forEach((folders, index) => {
    for (const folder of folders) {
      if ((slashed(module) === folder || slashed(module).startsWith(folder)) && folder.length > longest) {
        layer = index;
        longest = folder.length;
      }
    }
  });
  return layer;
}

/** Each import of the program that reaches a layer above its module's, as "module → target". */
function upwardImports(graph: Map<string, string[]>): string[] {
  return [...graph]
    .filter(([module]) => !outsideTheProgram(slashed(module)))
    .flatMap(([module, targets]) => targets.filter((target) => layerOf(target) > layerOf(module)).map((target) => `${slashed(module)} → ${slashed(target)}`));
}

describe('the import graph of ui/', () => {
  const graph = importGraph();

  it('reads every module, with the frame importing the screens', () => {
    expect(graph.size).toBeGreaterThan(100);
    expect(graph.get(path.join('frame', 'screens.tsx'))).toContain(path.join('dashboard', 'DashboardScreen.tsx'));
  });

  it('has no loop', () => {
    expect(importLoops(graph).map((loop) => loop.join(' → '))).toEqual([]);
  });

  it('places every module of the program in a layer', () => {
    const unplaced = [...graph.keys()].map(slashed).filter((module) => !outsideTheProgram(module) && layerOf(module) < 0);
    expect(unplaced).toEqual([]);
  });

  it('keeps the layers in their order: no import reaches up', () => {
    expect(upwardImports(graph)).toEqual([]);
  });

  it('leaves the frame to the entry point: no screen or rule imports it', () => {
    // A test may mount the whole frame to see a screen in its place.
    const intoFrame = [...graph]
      .filter(([module]) => !module.startsWith(`frame${path.sep}`) && module !== 'main.tsx' && !isTest(module))
      .flatMap(([module, targets]) => targets.filter((target) => target.startsWith(`frame${path.sep}`)).map((target) => `${module} → ${target}`));
    expect(intoFrame).toEqual([]);
  });

  it('names each loop by the path round it', () => {
    // Guards the walk itself: a loop it could not see would let the checks above pass.
    const loops = importLoops(
      new Map([
        ['a.ts', ['b.ts']],
        ['b.ts', ['c.ts']],
        ['c.ts', ['a.ts', 'd.ts']],
        ['d.ts', []],
        ['e.ts', ['e.ts']],
      ]),
    );
    expect(loops).toEqual([['a.ts', 'b.ts', 'c.ts', 'a.ts'], ['e.ts', 'e.ts']]);
  });

  it('names each import that reaches up, a folder inside another being a layer of its own', () => {
    // Guards the check itself: the backup's format lies below the bridge though the rest of the backup lies above it.
    const reachingUp = upwardImports(
      new Map([
        ['bridge/app.ts', ['backup/format/file.ts', 'store/db.ts']],
        ['backup/format/file.ts', ['store/db.ts', 'bridge/app.ts']],
        ['backup/Panel.tsx', ['bridge/app.ts', 'backup/format/file.ts']],
        ['store/db.ts', ['sales/post.ts']],
        ['store/db.test.ts', ['sales/post.ts']],
      ]),
    );
    expect(reachingUp).toEqual(['backup/format/file.ts → bridge/app.ts', 'store/db.ts → sales/post.ts']);
  });
});

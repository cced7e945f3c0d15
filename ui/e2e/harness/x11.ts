import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

// Real X input and window control on the test display, through xdotool: what CDP's
// synthetic events can't do (a window-manager move, a native double press, a resize).

async function xdotool(...args: string[]): Promise<string> {
  const { stdout } = await run('xdotool', args, { env: process.env });
  return stdout.trim();
}

/** The visible top-level X window of the process `pid` titled `name`. */
export async function findWindow(pid: number, name = 'VELORANE', timeoutMs = 10_000): Promise<string> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const ids = await xdotool('search', '--onlyvisible', '--pid', String(pid), '--name', name).catch(() => '');
    const first = ids.split('\n').find((id) => id.trim() !== '');
    if (first) return first.trim();
    if (Date.now() > deadline) throw new Error(`no visible X window "${name}" for pid ${pid}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

export async function windowGeometry(windowId: string): Promise<Geometry> {
  const out = await xdotool('getwindowgeometry', '--shell', windowId);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(out)?.[1] ?? NaN);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

export async function resizeWindow(windowId: string, width: number, height: number): Promise<void> {
  await xdotool('windowsize', '--sync', windowId, String(width), String(height));
}

export async function moveMouse(x: number, y: number): Promise<void> {
  // No --sync: it waits for a motion event, which never comes when the pointer is already there.
  await xdotool('mousemove', String(Math.round(x)), String(Math.round(y)));
  await new Promise((r) => setTimeout(r, 50));
}

/** Primary press at (x, y), moves by (dx, dy) in steps, releases. Screen coordinates. */
export async function dragMouse(x: number, y: number, dx: number, dy: number, steps = 10): Promise<void> {
  await moveMouse(x, y);
  await xdotool('mousedown', '1');
  // The press reaches the host asynchronously; give it time before moving.
  await new Promise((r) => setTimeout(r, 400));
  for (let i = 1; i <= steps; i += 1) {
    await new Promise((r) => setTimeout(r, 30));
    await xdotool('mousemove', String(Math.round(x + (dx * i) / steps)), String(Math.round(y + (dy * i) / steps)));
  }
  await new Promise((r) => setTimeout(r, 100));
  await xdotool('mouseup', '1');
}

export async function doubleClickAt(x: number, y: number): Promise<void> {
  await moveMouse(x, y);
  await xdotool('click', '--repeat', '2', '--delay', '80', '1');
}

export async function clickAt(x: number, y: number): Promise<void> {
  await moveMouse(x, y);
  await xdotool('click', '1');
}

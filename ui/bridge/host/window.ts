import { currentWindowLabel, invoke } from './core';

function thisWindow(): { label: string } {
  return { label: currentWindowLabel() };
}

export async function minimize(): Promise<void> {
  await invoke('plugin:window|minimize', thisWindow());
}

export async function toggleMaximize(): Promise<void> {
  await invoke('plugin:window|toggle_maximize', thisWindow());
}

export async function isMaximized(): Promise<boolean> {
  return (await invoke('plugin:window|is_maximized', thisWindow())) === true;
}

export async function close(): Promise<void> {
  await invoke('plugin:window|close', thisWindow());
}

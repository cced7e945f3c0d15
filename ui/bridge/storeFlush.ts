import { setStoreFlush } from '../store/transaction';
import { isDesktopShell } from './shell';

/** Only the desktop shell can put the web engine's store on the disk; a plain browser has no host. */
export function canFlushStore(): boolean {
  return isDesktopShell();
}

/**
 * Has the shell put every log of the web engine's stores on the disk, older logs first, with
 * what the engine has written to them so far. Rejects with the host's text when it could not.
 * The host's command modules load on demand, as the other host commands' do.
 */
export async function flushStoreToDisk(): Promise<void> {
  const { invoke } = await import('./host/core');
  await invoke('plugin:webview|flush_store');
}

/** Called once at start, before the first write: in the shell the store commits only after the flush. */
export function installStoreFlush(): void {
  if (canFlushStore()) setStoreFlush(flushStoreToDisk);
}

/**
 * Tells the shell that this start's page has opened the shop's database and read it. The shell
 * keeps a copy of the store's files made before the engine opened them, and lets it replace the
 * copy of the start before only then. The command carries nothing but that fact. The host's
 * command modules load on demand, as the other host commands' do.
 */
export async function tellStoreRead(): Promise<void> {
  const { invoke } = await import('./host/core');
  await invoke('plugin:webview|store_read');
}

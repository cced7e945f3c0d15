/** Inside the desktop shell the host installs its page interface before any of our scripts run. */
export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && window.__VELORANE_HOST__ != null;
}

export type ReloadMarker = 'restored' | 'reset';

/** The page's own path without its query and fragment, marked with the present epoch milliseconds. */
export function reloadAddress(marker: ReloadMarker): string {
  return `${window.location.pathname}?${marker}=${Date.now()}`;
}

/** Full reload: every script starts afresh and the host installs its page scripts again. */
export function reloadApplication(marker: ReloadMarker): void {
  window.location.assign(reloadAddress(marker));
}

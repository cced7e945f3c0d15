/**
 * A raw body too long for one message: its pieces go to the host one after the other, each asked
 * for once the host has taken the one before, so neither side holds it whole.
 */
export type BodyPieces = AsyncIterable<Uint8Array>;

export type HostPayload = Record<string, unknown> | Uint8Array | BodyPieces;

/** The host's page interface, installed by the shell in every page before our scripts. */
export interface VeloraneHost {
  invoke(cmd: string, payload?: HostPayload, headers?: Record<string, string>): Promise<unknown>;
  metadata: { currentWindow: { label: string } };
}

const MISSING_HOST = "Interface de l'hôte indisponible.";

function failureText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

/**
 * Sends one host command. Whatever goes wrong, the promise rejects with a text, never an
 * Error: callers tell host failures from their own errors by that.
 */
export async function invoke<T = unknown>(
  cmd: string,
  payload?: HostPayload,
  headers?: Record<string, string>,
): Promise<T> {
  const host = typeof window === 'undefined' ? undefined : window.__VELORANE_HOST__;
  if (!host) throw MISSING_HOST;
  try {
    return (await host.invoke(cmd, payload, headers)) as T;
  } catch (failure) {
    throw failureText(failure);
  }
}

/** The label the host gave this page's window; the shell has one window, "main". */
export function currentWindowLabel(): string {
  const label = window.__VELORANE_HOST__?.metadata?.currentWindow?.label;
  return typeof label === 'string' && label !== '' ? label : 'main';
}

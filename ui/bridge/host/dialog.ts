import { invoke } from './core';

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  filters?: DialogFilter[];
}

export type MessageKind = 'info' | 'warning' | 'error';

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  buttons?: 'YesNo';
}

/** The host expects absent keys to be left out rather than sent empty. */
function definedOnly<T extends object>(record: T): Partial<T> {
  return Object.fromEntries(
    Object.entries(record).filter(([, value]) => value !== undefined),
  ) as Partial<T>;
}

/** The chosen path, or null when the user closed the dialog. */
export function save(options: SaveDialogOptions): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options: definedOnly(options) });
}

/** The chosen path (a list when several were allowed), or null when the user closed the dialog. */
export function open(options: OpenDialogOptions): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { options: definedOnly(options) });
}

/** The text of the pressed button: "Ok", "Yes" or "No". */
export function message(text: string, options: MessageOptions = {}): Promise<string> {
  return invoke<string>('plugin:dialog|message', { message: text, ...definedOnly(options) });
}

import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { DEFAULT_SHELL_BINARY } from './paths';

/**
 * Answers for the test build of the shell (velorane-testshell), which takes its dialog
 * answers from the JSON file named by VELORANE_TEST_DIALOG_SCRIPT and logs every dialog
 * as one JSON line to VELORANE_TEST_DIALOG_LOG. Answers are used in order per kind;
 * when a kind runs out, a save/open is cancelled and a message gets its dismiss answer
 * ("Ok", or "No" for YesNo).
 */
export interface DialogScript {
  /** Paths chosen in save dialogs; null = cancelled. */
  save?: Array<string | null>;
  /** Path (or paths) chosen in open dialogs; null = cancelled. */
  open?: Array<string | string[] | null>;
  /** Button pressed in message boxes / questions: "Ok", "Yes", "No", "Cancel". */
  message?: string[];
}

export interface DialogLogRecord {
  kind: 'save' | 'open' | 'message';
  title?: string;
  message?: string;
  icon?: string;
  buttons?: string;
  defaultPath?: string;
  filters?: Array<{ name: string; extensions: string[]; pattern: string }>;
  multiple?: boolean;
  owned?: boolean;
  answer?: unknown;
}

export const TEST_SHELL_BINARY =
  process.env.VELORANE_TESTSHELL ??
  path.join(path.dirname(process.env.VELORANE_BINARY ?? DEFAULT_SHELL_BINARY), 'velorane-testshell');

export function writeDialogScript(home: string, script: DialogScript): { env: Record<string, string>; logPath: string } {
  const scriptPath = path.join(home, 'dialog-script.json');
  const logPath = path.join(home, 'dialog-log.jsonl');
  writeFileSync(scriptPath, JSON.stringify(script));
  return { env: { VELORANE_TEST_DIALOG_SCRIPT: scriptPath, VELORANE_TEST_DIALOG_LOG: logPath }, logPath };
}

export function readDialogLog(logPath: string): DialogLogRecord[] {
  if (!existsSync(logPath)) return [];
  return readFileSync(logPath, 'utf8')
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => JSON.parse(line) as DialogLogRecord);
}

import type { Dialog, Page } from 'playwright-core';

export interface DialogRecord {
  type: string;
  message: string;
  /** For a confirm: the answer given. */
  answer?: boolean;
}

/**
 * Scripts the page's own dialogs (alert / confirm / prompt) outside the shell, where
 * `showMessage` is window.alert and `askConfirmation` is window.confirm.
 *
 * - alerts are accepted at once and their texts collected in `alerts`;
 * - a confirm takes the next answer queued with `answerNextConfirm`; with none queued
 *   it is refused (false) and listed in `unexpectedConfirms`, so a test notices it.
 */
export class PageDialogs {
  readonly alerts: string[] = [];
  readonly confirms: string[] = [];
  readonly unexpectedConfirms: string[] = [];
  readonly log: DialogRecord[] = [];
  private readonly answers: boolean[] = [];
  private waiters: Array<() => void> = [];

  constructor(page: Page) {
    page.on('dialog', (dialog) => void this.handle(dialog));
  }

  /** Queues the answer of the next confirm (true = yes/OK, false = no/cancel). */
  answerNextConfirm(yes: boolean): this {
    this.answers.push(yes);
    return this;
  }

  /** Queues several answers, in order. */
  answerConfirms(...answers: boolean[]): this {
    this.answers.push(...answers);
    return this;
  }

  /** Answers still queued (a test can check that every planned confirm was asked). */
  get pendingAnswers(): number {
    return this.answers.length;
  }

  /** Resolves with the first alert text (collected so far or to come) that matches. */
  waitForAlert(match?: string | RegExp, timeoutMs = 5_000): Promise<string> {
    return this.waitFor(this.alerts, match, timeoutMs, 'alert');
  }

  /** Resolves with the first confirm question (asked so far or to come) that matches. */
  waitForConfirm(match?: string | RegExp, timeoutMs = 5_000): Promise<string> {
    return this.waitFor(this.confirms, match, timeoutMs, 'confirm');
  }

  private waitFor(list: string[], match: string | RegExp | undefined, timeoutMs: number, kind: string) {
    const test = (text: string) =>
      match === undefined ? true : typeof match === 'string' ? text.includes(match) : match.test(text);
    return new Promise<string>((resolve, reject) => {
      const check = () => {
        const found = list.find(test);
        if (found === undefined) return false;
        clearTimeout(timer);
        this.waiters = this.waiters.filter((w) => w !== check);
        resolve(found);
        return true;
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== check);
        reject(new Error(`no ${kind} matching ${String(match ?? '(any)')} within ${timeoutMs} ms; got ${JSON.stringify(list)}`));
      }, timeoutMs);
      if (!check()) this.waiters.push(check);
    });
  }

  private async handle(dialog: Dialog) {
    const type = dialog.type();
    const message = dialog.message();
    if (type === 'confirm') {
      const queued = this.answers.shift();
      const answer = queued ?? false;
      if (queued === undefined) this.unexpectedConfirms.push(message);
      this.confirms.push(message);
      this.log.push({ type, message, answer });
      await (answer ? dialog.accept() : dialog.dismiss());
    } else {
      if (type === 'alert') this.alerts.push(message);
      this.log.push({ type, message });
      await (type === 'prompt' ? dialog.dismiss() : dialog.accept());
    }
    for (const waiter of [...this.waiters]) waiter();
  }
}

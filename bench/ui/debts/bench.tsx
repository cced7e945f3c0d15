// Benchmark page: the debts screen and the frame's overdue banners over 10,000 debts of 400
// contacts in the program's database, timed from a change (a new debt, a settlement) to the
// updated ledger and banners, against a bare loop that works out the same figures over the same
// records without rendering anything.
import '../../../ui/styles.css';
import { Profiler, useState, type ProfilerOnRenderCallback } from 'react';
import { createRoot } from 'react-dom/client';
import { CreditsScreen } from '../../../ui/debts/CreditsScreen';
import { saveCredit, EMPTY_DEBT_FORM } from '../../../ui/debts/debtEntry';
import { buildDebtSummaries, contactNames } from '../../../ui/debts/debtLists';
import { overdueDebtGroups } from '../../../ui/debts/overdue';
import { OverdueDebtAlerts } from '../../../ui/debts/OverdueDebtAlerts';
import { settleDebts } from '../../../ui/debts/settlement';
import { db, type Credit } from '../../../ui/store';
import { DAY_MS } from '../common/fixtures';
import { buildContacts, buildCredits, CONTACT_COUNT, DEBT_COUNT } from './fixtures';

const log = (text: string) => console.log(`[bench] ${text}`);

// The questions of the debt form are answered yes; messages go to the log.
window.confirm = () => true;
window.alert = (text?: unknown) => log(`message: ${String(text)}`);

// The time React spends working out and drawing the frame (the lists derived in the components
// included), commit by commit: what is left of a change's time is the store's reading of the tables.
let renderMs = 0;
const onRender: ProfilerOnRenderCallback = (_id, _phase, actualDuration) => {
  renderMs += actualDuration;
};

/** The frame's two places around the screen: the alert slot above, the panel slot, the content area. */
function Frame() {
  const [panelSlot, setPanelSlot] = useState<HTMLDivElement | null>(null);
  return (
    <Profiler id="frame" onRender={onRender}>
    <div className="flex h-screen flex-col overflow-hidden">
      <div className="relative z-40 flex flex-none flex-col">
        <OverdueDebtAlerts refreshKey={0} panelSlot={panelSlot} />
      </div>
      <div ref={setPanelSlot} className="relative z-[80]" />
      <div className="frame-content min-h-0 flex-1 overflow-y-auto pb-28">
        <div className="mx-auto max-w-[1400px] px-6 pt-6">
          <CreditsScreen />
        </div>
      </div>
    </div>
    </Profiler>
  );
}

// The ledger's order; the store keeps it, so it is not part of what the screen works out.
const newestFirst = (rows: readonly Credit[]) =>
  [...rows].sort((a, b) => b.date.getTime() - a.date.getTime() || (b.id ?? 0) - (a.id ?? 0));

/** The plain way: one pass over the records for each contact's figures and the overdue debts. */
function bareLoop(credits: readonly Credit[], now: number): { ms: number; overdueContacts: number } {
  const start = performance.now();
  const owed = new Map<number, number>();
  const paid = new Map<number, number>();
  const overdue = new Map<number, number>();
  for (const credit of credits) {
    const remaining = credit.remainingAmount ?? credit.amount ?? 0;
    owed.set(credit.contactId, (owed.get(credit.contactId) ?? 0) + remaining);
    let paidHere = 0;
    for (const line of credit.paymentHistory ?? []) paidHere += line.amount;
    paid.set(credit.contactId, (paid.get(credit.contactId) ?? 0) + paidHere);
    if (credit.status !== 'PAID' && credit.dueDate && credit.dueDate.getTime() <= now) {
      overdue.set(credit.contactId, (overdue.get(credit.contactId) ?? 0) + remaining);
    }
  }
  let overdueContacts = 0;
  for (const total of overdue.values()) if (total > 0) overdueContacts += 1;
  return { ms: performance.now() - start, overdueContacts };
}

const banners = () => document.querySelectorAll('[data-testid="overdue-banner"]').length;
const firstLedgerRow = () => document.querySelector('[data-testid="ledger-row"]')?.textContent ?? '';

/** The moment the page first satisfies `shows` after a DOM change, style and layout included. */
function whenShown(shows: () => boolean, timeoutMs = 60_000): Promise<number> {
  return new Promise((resolve, reject) => {
    const observer = new MutationObserver(() => {
      if (!shows()) return;
      void document.body.offsetHeight;
      const end = performance.now();
      observer.disconnect();
      clearTimeout(timer);
      resolve(end);
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    const timer = setTimeout(() => {
      observer.disconnect();
      reject(new Error(`état attendu non atteint: ${banners()} bandeaux, première ligne «${firstLedgerRow()}»`));
    }, timeoutMs);
  });
}

const idle = () => new Promise((resolve) => setTimeout(resolve, 250));

export interface Timing {
  /** Until the write has committed. */
  writeMs: number[];
  /** Until the ledger and the banners show the change. */
  screenMs: number[];
  /** Of which React's rendering, the derived lists included. */
  renderMs: number[];
  /** The derived lists alone (summaries, overdue groups), worked out once. */
  deriveMs: number[];
  bareMs: number[];
}

async function run(rounds: number) {
  const now = Date.now();
  await db.delete();
  await db.open();
  await db.contacts.bulkAdd(buildContacts());
  const seeded = buildCredits(now);
  for (let i = 0; i < seeded.length; i += 5_000) await db.credits.bulkAdd(seeded.slice(i, i + 5_000));
  log(`données chargées: ${DEBT_COUNT} dettes, ${CONTACT_COUNT} contacts`);

  let start = performance.now();
  const stored = await db.credits.toArray();
  const contacts = await db.contacts.toArray();
  const readMs = performance.now() - start;
  const ledger = newestFirst(stored);
  start = performance.now();
  const names = contactNames(contacts);
  const summaries = buildDebtSummaries(ledger, names, new Date());
  const groups = overdueDebtGroups(stored, names, new Date());
  const deriveMs = performance.now() - start;
  const bare = bareLoop(stored, now);
  log(`lecture ${readMs.toFixed(1)} ms, calcul récapitulatif + alertes ${deriveMs.toFixed(1)} ms, boucle nue ${bare.ms.toFixed(1)} ms`);
  log(`${summaries.length} récapitulatifs, ${groups.length} contacts en retard (boucle nue: ${bare.overdueContacts})`);

  const mounted = whenShown(() => banners() === groups.length && firstLedgerRow() !== '');
  start = performance.now();
  createRoot(document.getElementById('root')!).render(<Frame />);
  const mountMs = (await mounted) - start;
  await idle();
  log(`écran affiché en ${mountMs.toFixed(0)} ms`);

  const added: Timing = { writeMs: [], screenMs: [], renderMs: [], deriveMs: [], bareMs: [] };
  const settled: Timing = { writeMs: [], screenMs: [], renderMs: [], deriveMs: [], bareMs: [] };
  const measureAfter = async (timing: Timing) => {
    const records = await db.credits.toArray();
    timing.bareMs.push(bareLoop(records, Date.now()).ms);
    const listed = newestFirst(records);
    const begin = performance.now();
    buildDebtSummaries(listed, names, new Date());
    overdueDebtGroups(records, names, new Date());
    timing.deriveMs.push(performance.now() - begin);
  };
  const yesterday = new Date(now - DAY_MS);
  const dueDay = `${yesterday.getFullYear()}-${String(yesterday.getMonth() + 1).padStart(2, '0')}-${String(yesterday.getDate()).padStart(2, '0')}`;
  for (let round = 0; round < rounds; round += 1) {
    // A contact without overdue debts gets one, due yesterday: a new first row and a new banner.
    const contactId = 2 + round * 7;
    const label = `Banc #${round}`;
    const before = banners();
    let shown = whenShown(() => firstLedgerRow().includes(label) && banners() === before + 1);
    renderMs = 0;
    start = performance.now();
    await saveCredit({ ...EMPTY_DEBT_FORM, contactId: String(contactId), amount: '12500', comment: label, dueDay }, null);
    added.writeMs.push(performance.now() - start);
    added.screenMs.push((await shown) - start);
    added.renderMs.push(renderMs);
    await measureAfter(added);
    await idle();

    // Its banner's settlement pays it off: the row turns "Réglé" and the banner goes.
    const credit = (await db.credits.orderBy(':id').last())!;
    shown = whenShown(() => firstLedgerRow().includes('Réglé') && banners() === before);
    renderMs = 0;
    start = performance.now();
    await settleDebts({
      contactName: names.get(contactId) ?? 'Inconnu',
      credits: [credit],
      amountText: '12500',
      nextDueDay: '',
      reason: '',
      withAccounting: false,
      place: 'overdue-alerts',
    });
    settled.writeMs.push(performance.now() - start);
    settled.screenMs.push((await shown) - start);
    settled.renderMs.push(renderMs);
    await measureAfter(settled);
    await idle();
    log(`tour ${round + 1}: nouvelle dette ${added.screenMs[round].toFixed(1)} ms, règlement ${settled.screenMs[round].toFixed(1)} ms`);
  }
  return {
    userAgent: navigator.userAgent,
    debts: DEBT_COUNT,
    contacts: CONTACT_COUNT,
    banners: groups.length,
    readMs,
    deriveMs,
    mountMs,
    added,
    settled,
  };
}

declare global {
  interface Window {
    runDebtsBench: (rounds?: number) => ReturnType<typeof run>;
  }
}

window.runDebtsBench = (rounds = 7) => run(rounds);
document.body.dataset.ready = 'true';

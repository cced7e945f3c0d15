import { memo, useCallback, useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { AlertCircle } from 'lucide-react';
import { CreditType, formatAriary, useTableRows } from '../store';
import { debtCount } from './DebtBadges';
import { contactNames } from './debtLists';
import { overdueDebtGroups } from './overdue';
import { OverdueSettlementPanel } from './OverdueSettlementPanel';
import type { OverdueDebtAlertsProps, OverdueGroup } from './overdueTypes';

/**
 * One red banner per contact with overdue debts, on every tab, and the panel that settles them.
 * The groups are worked out again whenever the debts or the contacts change and at every tick of
 * the frame's minute counter, so a due date that passes shows up within a minute.
 */
export function OverdueDebtAlerts({ refreshKey, panelSlot }: OverdueDebtAlertsProps) {
  const credits = useTableRows('credits');
  const contacts = useTableRows('contacts');
  const names = useMemo(() => contactNames(contacts.value ?? []), [contacts.value]);
  // The minute counter only says when to look again; the time is taken here, at each new look.
  const groups = useMemo(
    () => overdueDebtGroups(credits.value ?? [], names, new Date()),
    [credits.value, names, refreshKey],
  );
  const [settling, setSettling] = useState<OverdueGroup | null>(null);
  // Kept for as long as the interface runs: each opening of the panel starts from the last choice.
  const [withAccounting, setWithAccounting] = useState(true);
  const close = useCallback(() => setSettling(null), []);

  return (
    <>
      {groups.length > 0 && (
        // Many late contacts at once must not push the screen out of the window: past a few
        // banners the stack scrolls by itself.
        <div className="max-h-[40vh] overflow-y-auto">
          {groups.map((group) => (
            <OverdueBanner key={group.contactId} group={group} onSettle={setSettling} />
          ))}
        </div>
      )}
      {settling &&
        panelSlot &&
        createPortal(
          <OverdueSettlementPanel group={settling} withAccounting={withAccounting} onAccountingChange={setWithAccounting} onClose={close} />,
          panelSlot,
        )}
    </>
  );
}

// The groups are worked out again after every write to the debts or the contacts; a banner whose
// contact name and overdue debts are the same objects as before shows the same thing, and the
// group it hands to the panel holds the same debts.
function sameBanner(previous: OverdueBannerProps, next: OverdueBannerProps): boolean {
  if (previous.onSettle !== next.onSettle) return false;
  const a = previous.group;
  const b = next.group;
  if (a === b) return true;
  if (a.contactName !== b.contactName || a.totalRemaining !== b.totalRemaining || a.credits.length !== b.credits.length) return false;
  for (let index = 0; index < a.credits.length; index += 1) if (a.credits[index] !== b.credits[index]) return false;
  return true;
}

// A shop a few years old has hundreds of late contacts: their banners (each with its pulsing
// icon) stay on every tab, and styling, laying out and animating all of them again made every
// tab switch and every scroll of the page slow. The engine skips the banners out of the stack's
// view; one takes the room of a one-line banner until it has been seen once (a banner whose
// texts wrap is taller).
const OFF_VIEW_SKIPPED = '[content-visibility:auto] [contain-intrinsic-size:auto_44px]';

interface OverdueBannerProps {
  group: OverdueGroup;
  onSettle: (group: OverdueGroup) => void;
}

const OverdueBanner = memo(function OverdueBanner({ group, onSettle }: OverdueBannerProps) {
  const owesUs = group.credits[0]?.type === CreditType.CUSTOMER_CREDIT;
  return (
    <div
      role="alert"
      data-testid="overdue-banner"
      className={`flex flex-wrap items-center justify-between gap-3 bg-red-600 px-6 py-2 text-white shadow-md ${OFF_VIEW_SKIPPED}`}
    >
      <p className="flex flex-wrap items-center gap-2 text-sm font-bold uppercase">
        <AlertCircle size={18} className="animate-pulse" aria-hidden="true" />
        <span>ALERTE ÉCHÉANCE :</span>
        <span className="rounded-md bg-red-900 px-2 py-0.5">{group.contactName}</span>
        <span>{owesUs ? 'NOUS DOIT' : 'NOUS DEVONS'}</span>
        <span className="font-mono underline underline-offset-2">{formatAriary(group.totalRemaining)}</span>
        <span>{`(${debtCount(group.credits.length)})`}</span>
      </p>
      <div className="flex items-center gap-4">
        <span className="max-w-xs text-[11px] leading-tight text-red-100">
          Ce message disparaîtra uniquement après règlement total de toutes les dettes de ce client
        </span>
        <button
          type="button"
          onClick={() => onSettle(group)}
          className="shrink-0 rounded-lg bg-white px-3 py-1.5 text-xs font-bold text-red-700 shadow-sm transition hover:bg-red-50"
        >
          Régler / Paiement partiel
        </button>
      </div>
    </div>
  );
}, sameBanner);

import { memo, useCallback, useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { AlertCircle } from 'lucide-react';
import { columnsByWidth } from '../lists/columnsByWidth';
import { WindowedRows } from '../lists/WindowedRows';
import { CreditType, formatAriary, useIndexRange, useTableRows } from '../store';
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
  // Only the debts that can be overdue, through the status index: a few hundred, where the whole
  // table holds every debt of the years, and the start screen's own reads wait behind this one.
  const credits = useIndexRange('credits', 'status', OPEN_STATUSES);
  const contacts = useTableRows('contacts');
  const bannerHeight = useBannerHeight();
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
          <WindowedRows
            rows={groups}
            rowHeight={bannerHeight}
            rowKey={(group) => group.contactId}
            renderRow={(group) => <OverdueBanner group={group} onSettle={setSettling} />}
            role="presentation"
            testId="overdue-stack"
          />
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

// "PARTIAL" and "PENDING" are next to each other in the index, "PARTIAL" first: the range gives
// the partly paid debts by ascending id, then the unpaid ones, the order the groups are built in.
const OPEN_STATUSES = { lower: 'PARTIAL', upper: 'PENDING' } as const;

// A shop a few years old has hundreds of late contacts: only the banners in the stack's view are
// in the page. A windowed stack needs one height for every banner, so a banner never wraps: in a
// window 1280 pixels wide or more its notice takes two lines, in a narrower one four (the name
// keeps the room, being what the banner is read for), and a name too long for what is left is
// cut with an ellipsis, shown whole when pointed at.
const WIDE_BANNER_PX = 44;
const NARROW_BANNER_PX = 58;
const useBannerHeight = columnsByWidth(NARROW_BANNER_PX, [[1280, WIDE_BANNER_PX]]);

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
      className="flex h-[58px] items-center justify-between gap-3 overflow-hidden bg-red-600 px-6 text-white shadow-md xl:h-11"
    >
      <p className="flex min-w-0 items-center gap-2 whitespace-nowrap text-sm font-bold uppercase">
        <AlertCircle size={18} className="shrink-0 animate-pulse" aria-hidden="true" />
        <span className="shrink-0">ALERTE ÉCHÉANCE :</span>
        <span className="min-w-0 truncate rounded-md bg-red-900 px-2 py-0.5" title={group.contactName}>
          {group.contactName}
        </span>
        <span className="shrink-0">{owesUs ? 'NOUS DOIT' : 'NOUS DEVONS'}</span>
        <span className="shrink-0 font-mono underline underline-offset-2">{formatAriary(group.totalRemaining)}</span>
        <span className="shrink-0">{`(${debtCount(group.credits.length)})`}</span>
      </p>
      <div className="flex shrink-0 items-center gap-3 xl:gap-4">
        <span className="w-40 text-[11px] leading-tight text-red-100 xl:w-80">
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

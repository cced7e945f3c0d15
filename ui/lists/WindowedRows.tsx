import { Fragment, useCallback, useEffect, useLayoutEffect, useRef, useState, type Key, type ReactNode } from 'react';
import { followListPlace } from './followListPlace';

// A list of a few years of records cannot be laid out whole: hundreds of thousands of rows take
// seconds to build and to lay out. Only the rows near the visible part of the list are drawn;
// spacers of the same height stand for the rest, so the scroll bar and the page keep the size
// of the whole list. Rows have one fixed height, which is what makes the positions computable.

export interface WindowedRowsProps<T> {
  rows: readonly T[];
  /** Height of every row in pixels; each rendered row must take exactly this height. */
  rowHeight: number;
  rowKey: (row: T, index: number) => Key;
  renderRow: (row: T, index: number) => ReactNode;
  /**
   * Rows drawn beyond each edge of the visible part, so a fast scroll shows no gap; by default
   * as many as fill about 240 pixels.
   */
  overscan?: number;
  /** "tbody" inside a table; "div" (a role="rowgroup") in a grid of rows. */
  as?: 'div' | 'tbody';
  /** The role of the "div" around the rows; a list of entries has "presentation". */
  role?: string;
  className?: string;
  testId?: string;
}

interface VisibleRange {
  first: number;
  /** Excluded. */
  last: number;
}

// Each row drawn costs its layout on every change of the list: a little more than a fast scroll
// step beyond each edge is enough.
const OVERSCAN_PIXELS = 240;

/**
 * The nearest ancestor that scrolls the list vertically, or the document's scrolling element. A box
 * that only scrolls sideways (`overflow-x: auto` makes its vertical overflow "auto" too) grows with
 * the list instead of scrolling it: the spacers give the list its whole height, so only a box whose
 * content is taller than itself is the one that scrolls.
 */
function scrollParentOf(element: HTMLElement): HTMLElement {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if ((overflowY === 'auto' || overflowY === 'scroll') && node.scrollHeight > node.clientHeight + 1) return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

function visibleRange(list: HTMLElement, scroller: HTMLElement, count: number, rowHeight: number, overscan: number): VisibleRange {
  const isDocument = scroller === document.scrollingElement || scroller === document.documentElement;
  const viewTop = isDocument ? 0 : scroller.getBoundingClientRect().top;
  // Without a layout (a test document) the window's height stands for the visible part.
  const viewHeight = (isDocument ? window.innerHeight : scroller.clientHeight) || window.innerHeight || 800;
  const listTop = list.getBoundingClientRect().top - viewTop;
  const first = Math.max(0, Math.floor(-listTop / rowHeight) - overscan);
  const last = Math.min(count, Math.ceil((viewHeight - listTop) / rowHeight) + overscan);
  return { first: Math.min(first, count), last: Math.max(last, Math.min(first, count)) };
}

export function WindowedRows<T>({
  rows,
  rowHeight,
  rowKey,
  renderRow,
  overscan: overscanRows,
  as = 'div',
  role = 'rowgroup',
  className,
  testId,
}: WindowedRowsProps<T>) {
  const overscan = overscanRows ?? Math.max(1, Math.ceil(OVERSCAN_PIXELS / rowHeight));
  const listRef = useRef<HTMLElement | null>(null);
  // Looked up again whenever the list's length changes (a list that grew may now make its box scroll).
  const scrollerRef = useRef<HTMLElement | null>(null);
  // No row is drawn before the list is measured: the layout effect below works out the rows in
  // view before the first paint. A guess from the window's height drew, for a list lower on the
  // page, rows that were taken out again at once, and each cost its style and layout.
  const [range, setRange] = useState<VisibleRange>(() => ({ first: 0, last: 0 }));

  const update = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    const next = visibleRange(list, scrollerRef.current ?? scrollParentOf(list), rows.length, rowHeight, overscan);
    setRange((current) => (current.first === next.first && current.last === next.last ? current : next));
  }, [rows.length, rowHeight, overscan]);

  // A new list length (a filter, a write) moves the window before the browser paints. The box is
  // looked up here, where the list is measured anyway: every windowed list of the screen reads the
  // same layout before any of them draws new rows, instead of each one laying the page out again.
  useLayoutEffect(() => {
    if (listRef.current) scrollerRef.current = scrollParentOf(listRef.current);
    update();
  }, [update]);

  // Positions are computed from the fixed height: a row that lays out taller or shorter would put
  // rows out of their place as the list scrolls. Checked once, on the first row drawn.
  const checked = useRef(false);
  useLayoutEffect(() => {
    const list = listRef.current;
    const first = list?.querySelector(':scope > :not([aria-hidden])') as HTMLElement | null;
    if (checked.current || !first) return;
    checked.current = true;
    const height = first.getBoundingClientRect().height;
    if (height > 0 && Math.abs(height - rowHeight) > 0.5) {
      console.error(`Liste par fenêtre : une ligne mesure ${height} px au lieu de ${rowHeight} px.`);
    }
  });

  useEffect(() => {
    const list = listRef.current;
    const scroller = scrollerRef.current;
    if (!list || !scroller) return;
    return followListPlace(list, scroller, update);
  }, [update]);

  const first = Math.min(range.first, rows.length);
  const last = Math.min(range.last, rows.length);
  const before = first * rowHeight;
  const after = (rows.length - last) * rowHeight;
  const drawn: ReactNode[] = [];
  for (let index = first; index < last; index += 1) {
    drawn.push(<Fragment key={rowKey(rows[index], index)}>{renderRow(rows[index], index)}</Fragment>);
  }

  if (as === 'tbody') {
    return (
      <tbody ref={(node) => void (listRef.current = node)} className={className} data-testid={testId} data-row-count={rows.length}>
        {before > 0 && <tr aria-hidden="true" style={{ height: before }} />}
        {drawn}
        {after > 0 && <tr aria-hidden="true" style={{ height: after }} />}
      </tbody>
    );
  }
  return (
    <div ref={(node) => void (listRef.current = node)} role={role} className={className} data-testid={testId} data-row-count={rows.length}>
      {before > 0 && <div aria-hidden="true" style={{ height: before }} />}
      {drawn}
      {after > 0 && <div aria-hidden="true" style={{ height: after }} />}
    </div>
  );
}

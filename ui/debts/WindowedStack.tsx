import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type Key, type ReactNode } from 'react';
import { followListPlace } from '../lists/followListPlace';

// The grouped summary holds every debt of a few years, card after card. Like the windowed rows of
// the long lists, only the cards near the visible part are drawn and spacers stand for the rest;
// here each card has its own height, known beforehand from what it holds.

export interface WindowedStackProps<T> {
  items: readonly T[];
  /** Height in pixels of the item's slot (the item and the gap after it); the item must fit it. */
  heightOf: (item: T) => number;
  itemKey: (item: T) => Key;
  renderItem: (item: T) => ReactNode;
  /** Pixels drawn beyond each edge of the visible part. */
  overscan?: number;
  testId?: string;
}

function scrollParentOf(element: HTMLElement): HTMLElement {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/** The last index whose slot starts at or before `y` (offsets ascending, offsets[0] = 0). */
function slotAt(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

interface Range {
  first: number;
  /** Excluded. */
  last: number;
}

export function WindowedStack<T>({ items, heightOf, itemKey, renderItem, overscan = 600, testId }: WindowedStackProps<T>) {
  const listRef = useRef<HTMLDivElement | null>(null);
  // offsets[i] is where item i starts; offsets[items.length] is the whole height.
  const offsets = useMemo(() => {
    const starts = new Array<number>(items.length + 1);
    starts[0] = 0;
    for (let index = 0; index < items.length; index += 1) starts[index + 1] = starts[index] + heightOf(items[index]);
    return starts;
  }, [items, heightOf]);
  const [range, setRange] = useState<Range>({ first: 0, last: 0 });

  const update = useCallback(() => {
    const list = listRef.current;
    if (!list) return;
    const scroller = scrollParentOf(list);
    const isDocument = scroller === document.scrollingElement || scroller === document.documentElement;
    const viewTop = isDocument ? 0 : scroller.getBoundingClientRect().top;
    const viewHeight = (isDocument ? window.innerHeight : scroller.clientHeight) || window.innerHeight || 800;
    const listTop = list.getBoundingClientRect().top - viewTop;
    const count = items.length;
    const first = count === 0 ? 0 : Math.min(slotAt(offsets, -listTop - overscan), count);
    const last = count === 0 ? 0 : Math.min(slotAt(offsets, viewHeight - listTop + overscan) + 1, count);
    setRange((current) => (current.first === first && current.last === last ? current : { first, last }));
  }, [items.length, offsets, overscan]);

  useLayoutEffect(update, [update]);

  useEffect(() => {
    const list = listRef.current;
    if (!list) return;
    const scroller = scrollParentOf(list);
    return followListPlace(list, scroller, update);
  }, [update]);

  const first = Math.min(range.first, items.length);
  const last = Math.min(range.last, items.length);
  const drawn: ReactNode[] = [];
  for (let index = first; index < last; index += 1) {
    const item = items[index];
    drawn.push(
      <div key={itemKey(item)} style={{ height: offsets[index + 1] - offsets[index] }}>
        {renderItem(item)}
      </div>,
    );
  }
  const before = offsets[first];
  const after = offsets[items.length] - offsets[last];
  return (
    <div ref={listRef} data-testid={testId} data-item-count={items.length}>
      {before > 0 && <div aria-hidden="true" style={{ height: before }} />}
      {drawn}
      {after > 0 && <div aria-hidden="true" style={{ height: after }} />}
    </div>
  );
}

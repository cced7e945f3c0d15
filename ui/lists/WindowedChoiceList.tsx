import { ChevronDown } from 'lucide-react';
import { useCallback, useId, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { joinClassNames } from '../store';
import { WindowedRows } from './WindowedRows';

// A choice list over a whole catalogue. The engine's own choice list holds every entry as an
// element and lays all of them out whenever it is taken in hand (seconds for a few thousand
// products); this one draws only the entries in view of its open list, as the long tables do.

export interface WindowedChoiceListProps<T> {
  /** The name of the control. */
  label: string;
  /** The first entry, which stands for no choice (the empty value). */
  emptyText: string;
  choices: readonly T[] | undefined;
  valueOf: (choice: T) => string;
  textOf: (choice: T) => string;
  /** The value chosen: a choice's value, or empty. */
  value: string;
  onChoose: (value: string) => void;
  className?: string;
}

// Every entry has this height (one line of text), which is what lets the list draw only those in view.
const ENTRY_HEIGHT = 36;
const LIST_HEIGHT = ENTRY_HEIGHT * 8;
// Letters typed within this long of each other make one word to look for, as in the engine's lists.
const TYPED_WORD_MS = 800;

interface Place {
  top: number;
  left: number;
  width: number;
}

function placeUnder(element: HTMLElement): Place {
  const box = element.getBoundingClientRect();
  const below = window.innerHeight - box.bottom;
  // Above the control when the window has no room for the list under it.
  const top = below < LIST_HEIGHT + 8 && box.top > below ? Math.max(0, box.top - LIST_HEIGHT - 4) : box.bottom + 4;
  return { top, left: box.left, width: box.width };
}

export function WindowedChoiceList<T>({ label, emptyText, choices, valueOf, textOf, value, onChoose, className }: WindowedChoiceListProps<T>) {
  const id = useId();
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<Place | undefined>();
  const [active, setActive] = useState(0);
  const typed = useRef({ word: '', at: 0 });
  const entries = choices ?? [];
  const open = place !== undefined;
  // Entry 0 is the empty one; entry i is choice i - 1.
  const count = entries.length + 1;
  const chosenIndex = value === '' ? 0 : entries.findIndex((choice) => valueOf(choice) === value) + 1;
  const chosen = chosenIndex > 0 ? entries[chosenIndex - 1] : undefined;

  const show = useCallback(() => {
    if (!buttonRef.current) return;
    setActive(Math.max(0, chosenIndex));
    setPlace(placeUnder(buttonRef.current));
  }, [chosenIndex]);
  const hide = useCallback(() => setPlace(undefined), []);
  const choose = (index: number) => {
    hide();
    buttonRef.current?.focus();
    const next = index === 0 ? '' : valueOf(entries[index - 1]);
    if (next !== value) onChoose(next);
  };

  // The list follows its control when the page or a box around it scrolls, and closes with the window's resizing.
  useLayoutEffect(() => {
    if (!open) return;
    const follow = (event: Event) => {
      if (event.target instanceof Node && listRef.current?.contains(event.target)) return;
      if (buttonRef.current) setPlace(placeUnder(buttonRef.current));
    };
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', hide);
    return () => {
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', hide);
    };
  }, [open, hide]);

  // The active entry stays in view of the open list.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!open || !list) return;
    const top = active * ENTRY_HEIGHT;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (top + ENTRY_HEIGHT > list.scrollTop + list.clientHeight) list.scrollTop = top + ENTRY_HEIGHT - list.clientHeight;
  }, [open, active]);

  const findTyped = (key: string) => {
    const now = performance.now();
    const word = now - typed.current.at < TYPED_WORD_MS ? typed.current.word + key.toLowerCase() : key.toLowerCase();
    typed.current = { word, at: now };
    const found = entries.findIndex((choice) => textOf(choice).toLowerCase().startsWith(word));
    if (found >= 0) setActive(found + 1);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const key = event.key;
    if (!open) {
      if (['ArrowDown', 'ArrowUp', 'Enter', ' ', 'F4'].includes(key)) {
        event.preventDefault();
        show();
      } else if (key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
        show();
        findTyped(key);
      }
      return;
    }
    const page = Math.floor(LIST_HEIGHT / ENTRY_HEIGHT) - 1;
    const moves: Record<string, number> = { ArrowDown: active + 1, ArrowUp: active - 1, PageDown: active + page, PageUp: active - page, Home: 0, End: count - 1 };
    if (key in moves) {
      event.preventDefault();
      setActive(Math.min(count - 1, Math.max(0, moves[key])));
    } else if (key === 'Enter' || (key === ' ' && performance.now() - typed.current.at >= TYPED_WORD_MS)) {
      event.preventDefault();
      choose(active);
    } else if (key === 'Escape') {
      event.preventDefault();
      hide();
      buttonRef.current?.focus();
    } else if (key === 'Tab') {
      hide();
    } else if (key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      event.preventDefault();
      findTyped(key);
    }
  };

  const onBlur = (event: FocusEvent) => {
    const next = event.relatedTarget as Node | null;
    if (next && (buttonRef.current?.contains(next) || listRef.current?.contains(next))) return;
    hide();
  };

  const rows = useMemo(() => Array.from({ length: count }, (_, index) => index), [count]);
  return (
    <div onKeyDown={onKeyDown} onBlur={onBlur}>
      <button
        ref={buttonRef}
        type="button"
        role="combobox"
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? `${id}-list` : undefined}
        aria-activedescendant={open ? `${id}-${active}` : undefined}
        data-value={value}
        className={joinClassNames('flex items-center justify-between gap-2 text-left', className)}
        onClick={() => (open ? hide() : show())}
      >
        <span className="truncate">{chosen ? textOf(chosen) : emptyText}</span>
        <ChevronDown size={16} className="shrink-0 text-slate-500" aria-hidden="true" />
      </button>
      {place &&
        createPortal(
          <div
            ref={listRef}
            id={`${id}-list`}
            role="listbox"
            tabIndex={-1}
            style={{ top: place.top, left: place.left, width: place.width, maxHeight: LIST_HEIGHT }}
            className="fixed z-50 overflow-y-auto rounded-xl border border-orange-200 bg-white text-sm text-orange-950 shadow-lg"
            // The control keeps the focus while an entry is pressed.
            onMouseDown={(event) => event.preventDefault()}
          >
            <WindowedRows
              rows={rows}
              rowHeight={ENTRY_HEIGHT}
              rowKey={(index) => index}
              role="presentation"
              renderRow={(index) => (
                <div
                  id={`${id}-${index}`}
                  role="option"
                  aria-selected={index === chosenIndex}
                  className={joinClassNames(
                    'h-[36px] cursor-pointer truncate px-3 leading-[36px]',
                    index === active ? 'bg-orange-100' : undefined,
                    index === chosenIndex ? 'font-semibold' : undefined,
                  )}
                  onMouseMove={() => index !== active && setActive(index)}
                  onClick={() => choose(index)}
                >
                  {index === 0 ? emptyText : textOf(entries[index - 1])}
                </div>
              )}
            />
          </div>,
          document.body,
        )}
    </div>
  );
}

import type { LucideIcon } from 'lucide-react';
import { joinClassNames } from '../store';

// The quiet icon buttons at the end of a list row (edit, delete): grey until hovered, then the
// colour of what they do. Named by their label both for the pointer (title) and for assistive
// technology, since the icon alone says nothing to either.
export type RowActionKind = 'edit' | 'delete';
/** "card" for the contact cards, "row" for table rows, "line" for the cart's dense lines. */
export type RowActionSize = 'card' | 'row' | 'line';

const KIND_CLASSES: Readonly<Record<RowActionKind, string>> = {
  edit: 'hover:bg-slate-100 hover:text-slate-700',
  delete: 'hover:bg-red-50 hover:text-red-600',
};

const SIZES: Readonly<Record<RowActionSize, { padding: string; icon: number }>> = {
  card: { padding: 'p-2', icon: 18 },
  row: { padding: 'p-1.5', icon: 16 },
  line: { padding: 'p-1', icon: 15 },
};

export interface RowActionButtonProps {
  label: string;
  kind: RowActionKind;
  size: RowActionSize;
  icon: LucideIcon;
  onClick: () => void;
}

export function RowActionButton({ label, kind, size, icon: Icon, onClick }: RowActionButtonProps) {
  const { padding, icon } = SIZES[size];
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={onClick}
      className={joinClassNames('rounded-lg', padding, 'text-slate-400 transition', KIND_CLASSES[kind])}
    >
      <Icon size={icon} />
    </button>
  );
}

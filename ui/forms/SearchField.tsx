import { Search } from 'lucide-react';
import { joinClassNames } from '../store';

// The search box above a list: a magnifier inside the left of a text field. Three looks, each
// shared by the screens that show the same box: "panel" for the journal and the contacts (tall
// field on the page's white), "section" for the inventory's two lists, "table" for the products
// catalogue and its entry history (a search-type field named for assistive technology).
export type SearchLook = 'panel' | 'section' | 'table';

interface LookParts {
  box: 'div' | 'label';
  iconSize: number;
  iconClass: string;
  type: 'text' | 'search';
  fieldClass: string;
}

const LOOKS: Readonly<Record<SearchLook, LookParts>> = {
  panel: {
    box: 'div',
    iconSize: 18,
    iconClass: 'pointer-events-none absolute left-3.5 top-1/2 -translate-y-1/2 text-slate-400',
    type: 'text',
    fieldClass:
      'w-full rounded-xl border border-orange-200/80 bg-white py-2.5 pl-10 pr-4 text-orange-950 outline-none transition focus:border-orange-400 focus:ring-2 focus:ring-orange-100',
  },
  section: {
    box: 'label',
    iconSize: 16,
    iconClass: 'pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-400',
    type: 'text',
    fieldClass:
      'w-full rounded-xl border border-orange-200 py-2.5 pl-9 pr-3 text-sm text-orange-950 outline-none transition focus:border-orange-400 focus:ring-2 focus:ring-orange-100',
  },
  table: {
    box: 'label',
    iconSize: 16,
    iconClass: 'pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-400',
    type: 'search',
    fieldClass:
      'w-full rounded-lg border border-orange-200 py-2 pl-9 pr-3 text-sm focus:border-orange-500 focus:outline-none focus:ring-2 focus:ring-orange-200',
  },
};

export interface SearchFieldProps {
  look: SearchLook;
  value: string;
  /** Called with the field's whole text at each change. */
  onSearch: (text: string) => void;
  placeholder: string;
  /** The field's name when no visible caption names it. */
  label?: string;
  /** Classes of the box around the field, for its place in the row (width, flex). */
  className: string;
}

/** A search box: the text the user types, reported whole at each change. */
export function SearchField({ look, value, onSearch, placeholder, label, className }: SearchFieldProps) {
  const { box: Box, iconSize, iconClass, type, fieldClass } = LOOKS[look];
  return (
    <Box className={joinClassNames('relative', className)}>
      <Search size={iconSize} className={iconClass} />
      <input
        type={type}
        aria-label={label}
        value={value}
        onChange={(event) => onSearch(event.target.value)}
        placeholder={placeholder}
        className={fieldClass}
      />
    </Box>
  );
}

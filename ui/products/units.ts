import { ProductUnit, type Product } from '../store';

/** Marks a chooser value that carries a custom label instead of a built-in unit. */
export const CUSTOM_UNIT_PREFIX = 'CUSTOM_UNIT::';

/** The stored unit pair of a product. */
export interface ResolvedUnit {
  unit: ProductUnit;
  otherUnit?: string;
}

/** A chooser value taken apart: the unit and the custom label (empty for a built-in unit). */
export interface UnitChoice {
  unit: ProductUnit;
  label: string;
}

// Built-in values lower-cased: none of them may become a custom label.
const RESERVED_WORDS = new Set<string>([ProductUnit.UNIT, ProductUnit.SACHET, ProductUnit.OTHER].map(lower));

// Case is ignored by lower-casing; accents are kept, so «PIECE» is not «pièce».
function lower(text: string): string {
  return text.toLowerCase();
}

/** Trims the label and makes every inner run of white space (any Unicode space) a single space. */
export function normalizeUnitLabel(label: string | null | undefined): string {
  return (label ?? '').replace(/\s+/gu, ' ').trim();
}

const unitCollator = new Intl.Collator('fr', { sensitivity: 'base' });

/**
 * The custom labels that the unit chooser offers: those of the products counted in "autre" (list
 * order), then the label being typed, one per lower-cased form (the first form met wins), without
 * reserved words, sorted ignoring accents and case. The list is absent while it loads.
 */
export function collectCustomUnits(
  products: ReadonlyArray<Pick<Product, 'unit' | 'otherUnit'>> | undefined,
  typedLabel = '',
): string[] {
  const collected = new Map<string, string>();
  const offer = (label: string | undefined) => {
    const normalized = normalizeUnitLabel(label);
    const key = lower(normalized);
    if (normalized === '' || RESERVED_WORDS.has(key) || collected.has(key)) return;
    collected.set(key, normalized);
  };
  for (const product of products ?? []) {
    if (product.unit === ProductUnit.OTHER) offer(product.otherUnit);
  }
  offer(typedLabel);
  // Array sort is stable: labels that collate equal keep the order in which they were met.
  return [...collected.values()].sort(unitCollator.compare);
}

/** The chooser value of a unit and label: the custom entry for "autre" with a label, else the unit. */
export function encodeUnitChoice(unit: ProductUnit, label = ''): string {
  const normalized = normalizeUnitLabel(label);
  return unit === ProductUnit.OTHER && normalized !== '' ? CUSTOM_UNIT_PREFIX + normalized : unit;
}

/** Takes a chooser value apart; the label of a custom entry is returned as it stands. */
export function decodeUnitChoice(value: string): UnitChoice {
  if (value.startsWith(CUSTOM_UNIT_PREFIX)) {
    return { unit: ProductUnit.OTHER, label: value.slice(CUSTOM_UNIT_PREFIX.length) };
  }
  return { unit: value as ProductUnit, label: '' };
}

/**
 * The pair to store. A built-in unit drops any label; "autre" keeps the normalised label, or turns
 * into "PIÈCE" / "SACHET" when the label is one of them in another letter case.
 */
export function resolveUnit(unit: ProductUnit, label = ''): ResolvedUnit {
  if (unit !== ProductUnit.OTHER) return { unit };
  const normalized = normalizeUnitLabel(label);
  const key = lower(normalized);
  if (key === lower(ProductUnit.UNIT)) return { unit: ProductUnit.UNIT };
  if (key === lower(ProductUnit.SACHET)) return { unit: ProductUnit.SACHET };
  return normalized === '' ? { unit: ProductUnit.OTHER } : { unit: ProductUnit.OTHER, otherUnit: normalized };
}

/** The unit text shown everywhere: the label of an "autre" product, else the stored unit. */
export function unitLabel(unit: ProductUnit | string, otherUnit?: string | null): string {
  if (unit === ProductUnit.OTHER) return otherUnit ? otherUnit : ProductUnit.OTHER;
  return unit;
}

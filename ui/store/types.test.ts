import { describe, expect, it } from 'vitest';
import {
  ContactType, CREDIT_STATUSES, CreditType, PaymentMethod, PRODUCT_UNITS, ProductUnit, ShiftStatus,
  STOCK_MOVEMENT_TYPES, TAB_IDS, TransactionType,
  type CreditStatus, type InvoiceFormat, type StockMovementType, type TabId,
} from './types';

describe('stored values', () => {
  it.each([
    [PaymentMethod, { CASH: 'ESPECE', MOBILE_MONEY: 'MOBILE_MONEY' }],
    [ContactType, { SUPPLIER: 'FOURNISSEUR', CUSTOMER: 'CLIENT' }],
    [CreditType, { SUPPLIER_CREDIT: 'CREDIT_FOURNISSEUR', CUSTOMER_CREDIT: 'CREDIT_CLIENT' }],
    [TransactionType, { INCOME: 'RECETTE', EXPENSE: 'DEPENSE' }],
    [ShiftStatus, { OPEN: 'OUVERT', CLOSED: 'FERME' }],
    [ProductUnit, { UNIT: 'PIÈCE', SACHET: 'SACHET', OTHER: 'autre' }],
  ])('are exact in case and accents: %j', (enumeration, expected) => {
    expect(enumeration).toEqual(expected);
  });

  it('list units, statuses, movement types and tabs in their order', () => {
    expect(PRODUCT_UNITS).toEqual(['PIÈCE', 'SACHET', 'autre']);
    expect(CREDIT_STATUSES).toEqual(['PENDING', 'PARTIAL', 'PAID']);
    expect(STOCK_MOVEMENT_TYPES).toEqual(['IN', 'OUT', 'ADJUST']);
    expect(TAB_IDS).toEqual([
      'dashboard', 'config', 'personnel', 'contacts', 'products', 'shift', 'pos', 'credits', 'accounting', 'inventory',
    ]);
  });
});

// Checked by the type checker (npm run build): each misspelling must stay an error.
export const misspellings = (): unknown[] => {
  // @ts-expect-error lower case is another value
  const method: PaymentMethod = 'espece';
  // @ts-expect-error the unit carries its accent
  const unit: ProductUnit = 'PIECE';
  // @ts-expect-error statuses are English
  const status: CreditStatus = 'PAYE';
  // @ts-expect-error
  const movement: StockMovementType = 'ADJUSTMENT';
  // @ts-expect-error
  const format: InvoiceFormat = 'a4';
  // @ts-expect-error
  const tab: TabId = 'settings';
  // @ts-expect-error
  const shift: ShiftStatus = 'OPEN';
  return [method, unit, status, movement, format, tab, shift];
};

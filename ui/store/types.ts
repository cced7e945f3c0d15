import type { SALE_REFERENCE_TYPE } from './constants';

// Enumerations are plain objects of stored values with a literal union of the same name, so
// `PaymentMethod.CASH` reads well in logic and a misspelled stored value is a type error.

export const PaymentMethod = { CASH: 'ESPECE', MOBILE_MONEY: 'MOBILE_MONEY' } as const;
export type PaymentMethod = (typeof PaymentMethod)[keyof typeof PaymentMethod];

export const ContactType = { SUPPLIER: 'FOURNISSEUR', CUSTOMER: 'CLIENT' } as const;
export type ContactType = (typeof ContactType)[keyof typeof ContactType];

export const CreditType = {
  SUPPLIER_CREDIT: 'CREDIT_FOURNISSEUR',
  CUSTOMER_CREDIT: 'CREDIT_CLIENT',
} as const;
export type CreditType = (typeof CreditType)[keyof typeof CreditType];

export const TransactionType = { INCOME: 'RECETTE', EXPENSE: 'DEPENSE' } as const;
export type TransactionType = (typeof TransactionType)[keyof typeof TransactionType];

export const ShiftStatus = { OPEN: 'OUVERT', CLOSED: 'FERME' } as const;
export type ShiftStatus = (typeof ShiftStatus)[keyof typeof ShiftStatus];

/** With `OTHER` the product's own label is in `otherUnit`. */
export const ProductUnit = { UNIT: 'PIÈCE', SACHET: 'SACHET', OTHER: 'autre' } as const;
export type ProductUnit = (typeof ProductUnit)[keyof typeof ProductUnit];
/** The units in the order in which every list shows them. */
export const PRODUCT_UNITS: readonly ProductUnit[] = [ProductUnit.UNIT, ProductUnit.SACHET, ProductUnit.OTHER];

export const CREDIT_STATUSES = ['PENDING', 'PARTIAL', 'PAID'] as const;
/** "PENDING": nothing paid yet; "PARTIAL": paid in part; "PAID": paid in full. */
export type CreditStatus = (typeof CREDIT_STATUSES)[number];

export const STOCK_MOVEMENT_TYPES = ['IN', 'OUT', 'ADJUST'] as const;
/**
 * "IN" raises the stock, "OUT" is a sale line, "ADJUST" is a downward correction or the return of a
 * sale line and may go either way: readers go by `previousStock` and `newStock`.
 */
export type StockMovementType = (typeof STOCK_MOVEMENT_TYPES)[number];

export const INVOICE_FORMATS = ['A4', 'THERMAL'] as const;
export type InvoiceFormat = (typeof INVOICE_FORMATS)[number];

export const TAB_IDS = [
  'dashboard',
  'config',
  'personnel',
  'contacts',
  'products',
  'shift',
  'pos',
  'credits',
  'accounting',
  'inventory',
] as const;
export type TabId = (typeof TAB_IDS)[number];

export type SaleReferenceType = typeof SALE_REFERENCE_TYPE;

// Records. Ids are assigned by the store on insertion; references between records are plain ids
// that nothing keeps valid. Optional fields are absent, never stored as undefined or null.

export interface Product {
  id?: number;
  name: string;
  buyPrice: number;
  sellPrice: number;
  currentStock: number;
  unit: ProductUnit;
  /** Only with unit "autre" and a label given. */
  otherUnit?: string;
  entryDate: Date;
  lastUpdated: Date;
}

export interface StockMovement {
  id?: number;
  productId: number;
  date: Date;
  /** Never negative; the direction follows from `type`, `previousStock` and `newStock`. */
  quantityAdded: number;
  type: StockMovementType;
  previousStock: number;
  newStock: number;
  costPriceAtTime: number;
  /** Absent on the movements that a sale writes. */
  sellPriceAtTime?: number;
  comment: string;
}

export interface Contact {
  id?: number;
  name: string;
  type: ContactType;
  phone?: string;
  address?: string;
  /** Signed running balance, never recomputed from the debts. */
  balance: number;
}

export interface Sale {
  id?: number;
  date: Date;
  customerId?: number;
  walkInCustomerName?: string;
  walkInCustomerPhone?: string;
  walkInCustomerAddress?: string;
  /** VAT included. */
  totalAmount: number;
  /** VAT excluded. */
  totalProfit: number;
  isSpecialCustomerProfit: boolean;
  paymentMethod: PaymentMethod;
  /** Only with "MOBILE_MONEY". */
  paymentRef?: string;
  /** Only on a sale on credit whose payment day was picked; also its debt's due date. */
  paymentDate?: Date;
  isCredit: boolean;
  shiftId: number;
}

export interface SaleItem {
  id?: number;
  saleId: number;
  productId: number;
  quantity: number;
  priceAtSale: number;
  costAtSale: number;
  /** A line total: (priceAtSale − costAtSale) × quantity. */
  profitAtSale: number;
}

/** An element of `paymentHistory`; nested lines have no key of the store, `id` is never written. */
export interface CreditPayment {
  id?: number;
  amount: number;
  paymentDate: Date;
  nextDueDate?: Date;
  reason?: string;
}

export interface Credit {
  id?: number;
  contactId: number;
  type: CreditType;
  amount: number;
  originalAmount: number;
  /** From the first settlement on; read it through `creditRemaining`, which falls back on `amount`. */
  remainingAmount?: number;
  date: Date;
  dueDate?: Date;
  status: CreditStatus;
  description: string;
  paymentHistory?: CreditPayment[];
}

export interface FinancialTransaction {
  id?: number;
  date: Date;
  type: TransactionType;
  amount: number;
  /** `SALE_INCOME_CATEGORY`, `DEBT_SETTLEMENT_CATEGORY` or the free text of a manual entry. */
  category: string;
  description: string;
  /** Only on a sale's entry: the sale id. */
  referenceId?: number;
  referenceType?: SaleReferenceType;
  /** 0 for a manual entry made outside any shift. */
  shiftId: number;
}

export interface Shift {
  id?: number;
  openDate: Date;
  openBalance: number;
  status: ShiftStatus;
  closeDate?: Date;
  closeBalance?: number;
}

export interface ShopConfig {
  id?: number;
  shopName: string;
  shopAddress: string;
  shopPhone: string;
  shopNIF: string;
  shopSTAT: string;
  /** Only when the field was filled; 20 means 20 %. */
  tvaPercentage?: number;
  currency: string;
  /** A data URL, or the empty text. */
  logo: string;
}

export interface PersonnelMember {
  id?: number;
  firstName: string;
  lastName: string;
  poste: string;
  cin?: string;
  phone?: string;
  address: string;
  createdAt: Date;
}

/** An element of `items`; nested lines have no key of the store, `id` is never written. */
export interface InventoryLine {
  id?: number;
  productName: string;
  theoreticalQuantity: number;
  countedQuantity: number;
  observation: string;
}

export interface ManualInventory {
  id?: number;
  date: Date;
  title: string;
  responsible: string;
  reason: string;
  notes: string;
  items: InventoryLine[];
  createdAt: Date;
}

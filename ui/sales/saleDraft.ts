// What the quick-sale screen hands to the posting: the cart and the sale's fields as the user
// left them, and the records those fields turn into.
import {
  dateFromIsoDay,
  PaymentMethod,
  type Contact,
  type InvoiceFormat,
  type Sale,
} from '../store';
import type { Cart } from './cart';

/** The sale's fields of the screen (the invoice format and the cart excepted). */
export interface SaleFields {
  /** A client of the list, or none: a walk-in customer. */
  clientId?: number;
  walkInName: string;
  walkInPhone: string;
  walkInAddress: string;
  paymentMethod: PaymentMethod;
  /** Mobile Money reference, as typed. */
  paymentRef: string;
  isCredit: boolean;
  /** Settlement day «YYYY-MM-DD» of a sale on credit, or empty. */
  settlementDate: string;
  /** Only an edited sale carries its stored value; every new sale is false. */
  isSpecialCustomerProfit: boolean;
  /** The sale loaded for edit, or none for a new sale. */
  editingSaleId?: number;
}

export interface SaleDraft extends SaleFields {
  cart: Cart;
  /** The VAT rate shown with the cart (0: no VAT). */
  vatRate: number;
}

/** How the posting prints afterwards. */
export interface InvoiceChoice {
  format: InvoiceFormat;
  /** "Utiliser ce format comme choix par défaut" ticked. */
  remember: boolean;
}

export const EMPTY_SALE_FIELDS: Readonly<SaleFields> = {
  clientId: undefined,
  walkInName: '',
  walkInPhone: '',
  walkInAddress: '',
  paymentMethod: PaymentMethod.CASH,
  paymentRef: '',
  isCredit: false,
  settlementDate: '',
  isSpecialCustomerProfit: false,
  editingSaleId: undefined,
};

/** A sale on credit needs a client of the list or at least a walk-in name. */
export function lacksCreditCustomer(fields: Pick<SaleFields, 'isCredit' | 'clientId' | 'walkInName'>): boolean {
  return fields.isCredit && fields.clientId === undefined && fields.walkInName.trim() === '';
}

/**
 * The client the posting records, from the fields and whether a client is in the list. The
 * selector offers only listed clients; the client of a reopened sale paid at once who has left
 * the list since stays that sale's client (shown "Client enregistré") unless a walk-in customer
 * is named instead. A sale on credit needs a client of the list (or a walk-in client).
 */
export function postedClientId(fields: SaleFields, listed: (clientId: number) => boolean): number | undefined {
  const clientId = fields.clientId;
  if (clientId === undefined || listed(clientId)) return clientId;
  const keptFromSale = fields.editingSaleId !== undefined && !fields.isCredit && fields.walkInName.trim() === '';
  return keptFromSale ? clientId : undefined;
}

/** The client that a sale on credit to a walk-in customer adds. */
export function walkInClient(fields: SaleFields): Contact {
  const client: Contact = { name: fields.walkInName.trim(), type: 'CLIENT', balance: 0 };
  const phone = fields.walkInPhone.trim();
  const address = fields.walkInAddress.trim();
  if (phone !== '') client.phone = phone;
  if (address !== '') client.address = address;
  return client;
}

/** The settlement day as stored (its UTC midnight), or none when empty or not a day. */
export function settlementDay(fields: Pick<SaleFields, 'isCredit' | 'settlementDate'>): Date | undefined {
  if (!fields.isCredit || fields.settlementDate === '') return undefined;
  const day = dateFromIsoDay(fields.settlementDate);
  return Number.isNaN(day.getTime()) ? undefined : day;
}

/** Every field of a sale; on an edit, those the new posting leaves absent are removed. */
export const SALE_FIELDS = [
  'date',
  'customerId',
  'walkInCustomerName',
  'walkInCustomerPhone',
  'walkInCustomerAddress',
  'totalAmount',
  'totalProfit',
  'isSpecialCustomerProfit',
  'paymentMethod',
  'paymentRef',
  'paymentDate',
  'isCredit',
  'shiftId',
] as const satisfies readonly (keyof Sale)[];

export interface SaleRecordInput {
  date: Date;
  /** The selected client, or the client added for a walk-in customer on credit. */
  customerId?: number;
  total: number;
  profit: number;
  shiftId: number;
}

/** The sale record of a posting; absent fields are left out. */
export function saleRecord(fields: SaleFields, input: SaleRecordInput): Sale {
  const sale: Sale = {
    date: input.date,
    totalAmount: input.total,
    totalProfit: input.profit,
    isSpecialCustomerProfit: fields.isSpecialCustomerProfit,
    // A sale on credit always carries the cash method.
    paymentMethod: fields.isCredit ? PaymentMethod.CASH : fields.paymentMethod,
    isCredit: fields.isCredit,
    shiftId: input.shiftId,
  };
  if (input.customerId !== undefined) {
    sale.customerId = input.customerId;
  } else {
    const name = fields.walkInName.trim();
    const phone = fields.walkInPhone.trim();
    const address = fields.walkInAddress.trim();
    if (name !== '') sale.walkInCustomerName = name;
    if (phone !== '') sale.walkInCustomerPhone = phone;
    if (address !== '') sale.walkInCustomerAddress = address;
  }
  if (sale.paymentMethod === PaymentMethod.MOBILE_MONEY) sale.paymentRef = fields.paymentRef;
  const paymentDate = settlementDay(fields);
  if (paymentDate) sale.paymentDate = paymentDate;
  return sale;
}

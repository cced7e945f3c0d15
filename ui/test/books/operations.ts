// The shop's own operations, as a property run of the books drives them: each step is a kind and a
// handful of random draws, read against the store as it stands when the step runs. A step that
// has nothing to act on (no sale to edit, no debt to settle) does nothing, so that any part of a
// sequence can be dropped and the rest still runs: that is what lets a failing run be shrunk.
import { vi } from 'vitest';
import { closeShift, findOpenShift, openShift } from '../../cash/shifts';
import { addFinancialTransaction } from '../../cash/journal';
import { saveContact } from '../../contacts/contactActions';
import { deleteCredit, saveCredit } from '../../debts/debtEntry';
import { buildDebtSummaries, contactNames } from '../../debts/debtLists';
import { overdueDebtGroups } from '../../debts/overdue';
import { settleDebts, settlementPlan, type SettlementPlace } from '../../debts/settlement';
import { saveProductEdit } from '../../products/productEdit';
import { saveProductEntry } from '../../products/productEntry';
import { deleteProduct } from '../../products/productDeletion';
import { stockOf } from '../../products/stockMovements';
import type { CartLine } from '../../sales/cart';
import { postSale, type InvoiceDocuments } from '../../sales/postSale';
import { loadSaleForEdit } from '../../sales/saleEdit';
import { EMPTY_SALE_FIELDS, type SaleFields } from '../../sales/saleDraft';
import {
  ContactType,
  CreditType,
  formatPlainNumber,
  isoDateText,
  isPositiveAmount,
  PaymentMethod,
  todayIsoDate,
  TransactionType,
  type Credit,
  type Product,
  type Sale,
  type ShopDatabase,
} from '../../store';

export const OPERATION_KINDS = [
  'sale', 'edit', 'settle', 'handDebt', 'restock', 'correction', 'deleteProduct', 'deleteDebt', 'journal', 'shift', 'clock',
] as const;
export type OperationKind = (typeof OPERATION_KINDS)[number];

/** One step: what to do, and the draws (each in [0, 1)) that choose how. */
export interface Operation {
  kind: OperationKind;
  draws: number[];
}

const WEIGHTS: Record<OperationKind, number> = {
  sale: 22, edit: 12, settle: 12, handDebt: 6, restock: 9, correction: 8, deleteProduct: 1, deleteDebt: 2, journal: 4, shift: 6, clock: 8,
};

export const DRAWS_PER_STEP = 12;

/** A sequence of `steps` operations drawn from `seed`; it starts the day with a shift and two entries. */
export function drawOperations(random: () => number, steps: number): Operation[] {
  const total = Object.values(WEIGHTS).reduce((sum, weight) => sum + weight, 0);
  const draws = () => Array.from({ length: DRAWS_PER_STEP }, random);
  const operations: Operation[] = [
    { kind: 'shift', draws: draws() },
    { kind: 'restock', draws: draws() },
    { kind: 'restock', draws: draws() },
  ];
  while (operations.length < steps) {
    let roll = random() * total;
    const kind = OPERATION_KINDS.find((candidate) => (roll -= WEIGHTS[candidate]) < 0) ?? 'clock';
    operations.push({ kind, draws: draws() });
  }
  return operations.slice(0, steps);
}

/** The draws of one step, taken in order; past the last one every draw is 0. */
class Draws {
  private next = 0;
  constructor(private readonly values: readonly number[]) {}
  take(): number {
    return this.values[this.next++] ?? 0;
  }
  below(count: number): number {
    return Math.min(count - 1, Math.floor(this.take() * count));
  }
  pick<T>(list: readonly T[]): T | undefined {
    return list.length === 0 ? undefined : list[this.below(list.length)];
  }
  chance(probability: number): boolean {
    return this.take() < probability;
  }
  /** A number with two decimals in [low, high]. */
  cents(low: number, high: number): number {
    return Math.round((low + this.take() * (high - low)) * 100) / 100;
  }
}

const NAMES = ['Crème', 'Savon', 'Lait corporel', 'Huile', 'Échantillon'];
// Fractional prices as VAT makes them; the sample is given away, so a sale of it alone totals 0.
const BUY_PRICES = [1000, 0.62, 2750.5, 5200, 26_101];
const VAT_RATES = [0, 20, 12.5];
const NO_DOCUMENTS: InvoiceDocuments = { printInvoice: async () => {}, setDefaultInvoiceFormat: () => {} };
const INVOICE = { format: 'A4', remember: false } as const;

const DAY_MS = 86_400_000;
/** The date field's text of today's UTC day moved by `days`. */
const dayText = (days: number) => isoDateText(new Date(Date.now() + days * DAY_MS));

type Stored<T> = T & { id: number };

async function products(database: ShopDatabase): Promise<Stored<Product>[]> {
  return (await database.products.toArray()) as Stored<Product>[];
}

/** The contacts the shop starts with, entered as the contacts screen does. */
export async function openTheShop(database: ShopDatabase): Promise<void> {
  for (const [name, type] of [['Rasoa', ContactType.CUSTOMER], ['Bao', ContactType.CUSTOMER], ['Grossiste Tana', ContactType.SUPPLIER]] as const) {
    await saveContact({ name, type, phone: '', address: '' }, null, database);
  }
}

/** A payment as the quick-sale screen offers it: cash, Mobile Money, or on credit to a client or a walk-in customer. */
async function drawPayment(database: ShopDatabase, draw: Draws): Promise<Partial<SaleFields>> {
  const roll = draw.take();
  if (roll < 0.4) return { paymentMethod: PaymentMethod.CASH };
  if (roll < 0.55) return { paymentMethod: PaymentMethod.MOBILE_MONEY, paymentRef: 'MP' };
  const settlementDate = draw.chance(0.5) ? '' : dayText(draw.below(7) - 3);
  if (roll < 0.9) {
    const clients = (await database.contacts.where('type').equals(ContactType.CUSTOMER).primaryKeys()) as number[];
    const clientId = draw.pick(clients);
    if (clientId !== undefined) return { isCredit: true, clientId, settlementDate };
  }
  return { isCredit: true, walkInName: `Passage ${draw.below(100)}`, settlementDate };
}

function cartLine(product: Stored<Product>, quantity: number, stock: number): CartLine {
  return {
    rowId: `${product.id}-${quantity}-${stock}`,
    productId: product.id,
    name: product.name,
    quantity,
    price: product.sellPrice,
    cost: product.buyPrice,
    stock,
  };
}

/** A quantity the cart allows: 1 to 3, never beyond the stock (all of a fractional remainder). */
const drawQuantity = (draw: Draws, stock: number) => Math.min(stock, 1 + draw.below(3));

function cartText(cart: readonly CartLine[]): string {
  return cart.map((line) => `${formatPlainNumber(line.quantity)} × ${line.name}`).join(', ');
}

function paymentText(fields: Partial<SaleFields>): string {
  if (!fields.isCredit) return fields.paymentMethod === PaymentMethod.MOBILE_MONEY ? 'Mobile Money' : 'cash';
  const due = fields.settlementDate ? `, due ${fields.settlementDate}` : '';
  return fields.clientId !== undefined ? `credit to contact #${fields.clientId}${due}` : `credit to walk-in "${fields.walkInName}"${due}`;
}

async function sale(database: ShopDatabase, draw: Draws): Promise<string> {
  const inStock = (await products(database)).filter((product) => stockOf(product) > 0);
  const cart: CartLine[] = [];
  for (let count = 1 + draw.below(3); count > 0 && inStock.length > 0; count -= 1) {
    const [product] = inStock.splice(draw.below(inStock.length), 1);
    cart.push(cartLine(product, drawQuantity(draw, stockOf(product)), stockOf(product)));
  }
  if (cart.length === 0) return 'sale: nothing in stock';
  const payment = await drawPayment(database, draw);
  const vatRate = VAT_RATES[draw.below(VAT_RATES.length)];
  const outcome = await postSale({ ...EMPTY_SALE_FIELDS, ...payment, cart, vatRate }, await findOpenShift(database), INVOICE, database, NO_DOCUMENTS);
  const posted = outcome.status === 'posted' ? `posted #${outcome.saleId}` : 'stopped';
  return `sale: ${cartText(cart)}, ${paymentText(payment)}, VAT ${vatRate} → ${posted}`;
}

async function edit(database: ShopDatabase, draw: Draws): Promise<string> {
  const stored = draw.pick((await database.sales.toArray()) as Stored<Sale>[]);
  if (!stored) return 'edit: no sale';
  const loaded = await loadSaleForEdit(stored, false, database);
  if (!loaded) return `edit #${stored.id}: refused on loading`;
  // New quantities within what the cart allows, a line dropped now and then, a product added.
  let cart = loaded.cart.map((line) => ({ ...line, quantity: drawQuantity(draw, line.stock) })).filter((line) => line.quantity > 0);
  if (cart.length > 1 && draw.chance(0.2)) cart.splice(draw.below(cart.length), 1);
  if (draw.chance(0.3)) {
    const others = (await products(database)).filter((product) => stockOf(product) > 0 && !cart.some((line) => line.productId === product.id));
    const added = draw.pick(others);
    if (added) cart = [...cart, cartLine(added, drawQuantity(draw, stockOf(added)), stockOf(added))];
  }
  if (cart.length === 0) return `edit #${stored.id}: empty cart`;
  const fields: SaleFields = draw.chance(0.4) ? { ...EMPTY_SALE_FIELDS, ...(await drawPayment(database, draw)), editingSaleId: stored.id } : loaded.fields;
  const vatRate = VAT_RATES[draw.below(VAT_RATES.length)];
  const outcome = await postSale({ ...fields, cart, vatRate }, await findOpenShift(database), INVOICE, database, NO_DOCUMENTS);
  return `edit #${stored.id}: ${cartText(cart)}, ${paymentText(fields)}, VAT ${vatRate} → ${outcome.status}`;
}

/** The debts a settlement panel opens with: the contact's card on the debts screen, or its banner. */
async function panelDebts(database: ShopDatabase, contactId: number, place: SettlementPlace) {
  const names = contactNames(await database.contacts.toArray());
  if (place === 'credits-screen') {
    const ledger = ((await database.credits.orderBy('date').reverse().toArray()) as Stored<Credit>[]).filter((debt) => debt.contactId === contactId);
    const [summary] = buildDebtSummaries(ledger, names, new Date());
    // The card offers no settlement once nothing is owed.
    return summary && isPositiveAmount(summary.totalRemaining) ? { name: summary.name, credits: summary.items } : undefined;
  }
  const groups = overdueDebtGroups((await database.credits.toArray()) as Stored<Credit>[], names, new Date());
  const group = groups.find((candidate) => candidate.contactId === contactId);
  return group ? { name: group.contactName, credits: group.credits } : undefined;
}

async function settle(database: ShopDatabase, draw: Draws): Promise<string> {
  const contactIds = [...new Set((await database.credits.toArray()).map((debt) => debt.contactId))];
  const contactId = draw.pick(contactIds);
  if (contactId === undefined) return 'settle: no debt';
  const place: SettlementPlace = draw.chance(0.5) ? 'credits-screen' : 'overdue-alerts';
  const panel = await panelDebts(database, contactId, place);
  if (!panel) return `settle contact #${contactId} from ${place}: no panel`;
  const total = settlementPlan(panel.credits).total;
  const roll = draw.take();
  const part = draw.cents(0.01, total - 0.01);
  const partial = roll < 0.45 && isPositiveAmount(part) && part < total;
  // The panel opens on the whole amount; now and then the user types one it refuses.
  const amountText = partial ? String(part) : roll < 0.92 ? formatPlainNumber(total) : String(Math.round(total * 2 + 1));
  const withAccounting = draw.chance(0.75);
  const nextDueDay = partial && draw.chance(0.5) ? dayText(draw.below(20) - 5) : '';
  const outcome = await settleDebts(
    { contactName: panel.name, credits: panel.credits, amountText, nextDueDay, reason: draw.chance(0.3) ? ' acompte ' : '', withAccounting, place },
    database,
  );
  return `settle contact #${contactId} from ${place}: ${amountText} of ${formatPlainNumber(total)}${withAccounting ? ', booked' : ''} → ${outcome}`;
}

async function handDebt(database: ShopDatabase, draw: Draws): Promise<string> {
  const contacts = (await database.contacts.toArray()) as Stored<{ type: string }>[];
  const contact = draw.pick(contacts);
  if (!contact) return 'hand debt: no contact';
  const type = draw.chance(0.75) ? CreditType.CUSTOMER_CREDIT : CreditType.SUPPLIER_CREDIT;
  const amount = draw.chance(0.15) ? '0.51' : String(draw.cents(0.01, 60_000));
  const dueDay = draw.chance(0.5) ? '' : dayText(draw.below(10) - 5);
  const form = { contactId: String(contact.id), type, amount, comment: 'À la main', dueDay, dueTime: '08:00' };
  const outcome = await saveCredit(form, null, database);
  return `hand debt: ${type} ${amount} for contact #${contact.id}${dueDay ? `, due ${dueDay} 08:00` : ''} → ${outcome}`;
}

async function restock(database: ShopDatabase, draw: Draws): Promise<string> {
  const nameIndex = draw.below(NAMES.length);
  const name = NAMES[nameIndex];
  const buyPrice = nameIndex === NAMES.length - 1 ? 0 : BUY_PRICES[draw.below(BUY_PRICES.length)];
  const sellPrice = nameIndex === NAMES.length - 1 ? 0 : Math.round(buyPrice * 1.5 * 100) / 100;
  const quantity = draw.chance(0.15) ? 2.5 : 1 + draw.below(12);
  // The date field starts at today's UTC day; the user may pick any other.
  const entryDay = draw.chance(0.6) ? todayIsoDate() : dayText(draw.below(7) - 3);
  const values = { entryDay, name, unit: 'PIÈCE' as const, unitLabel: '', quantity: String(quantity), buyPrice: String(buyPrice), sellPrice: String(sellPrice) };
  const saved = await saveProductEntry(values, await database.products.toArray(), database);
  return `entry: ${formatPlainNumber(quantity)} × ${name} at ${buyPrice}, dated ${entryDay} → ${saved ? 'saved' : 'refused'}`;
}

async function correction(database: ShopDatabase, draw: Draws): Promise<string> {
  const list = await products(database);
  const product = draw.pick(list);
  if (!product) return 'correction: no product';
  const stock = stockOf(product);
  const change = draw.chance(0.65) ? -Math.min(stock, draw.below(4) + (draw.chance(0.2) ? stock : 0)) : 1 + draw.below(6);
  const day = draw.chance(0.7) ? todayIsoDate() : dayText(draw.below(7) - 3);
  const buyPrice = draw.chance(0.2) ? BUY_PRICES[draw.below(BUY_PRICES.length)] : product.buyPrice;
  const values = {
    day, change: String(change), name: product.name, buyPrice: String(buyPrice), sellPrice: String(product.sellPrice), unit: product.unit, unitLabel: product.otherUnit ?? '',
  };
  const { saved, refusal } = await saveProductEdit(product, values, list, database);
  return `correction: ${product.name} ${stock} ${change >= 0 ? '+' : ''}${change}, dated ${day}, buy price ${buyPrice} → ${saved ? 'saved' : `refused (${refusal})`}`;
}

async function removeProduct(database: ShopDatabase, draw: Draws): Promise<string> {
  const list = await products(database);
  const product = draw.pick(list);
  if (!product) return 'delete product: none';
  return `delete product ${product.name} → ${(await deleteProduct(product.id, list, database)) ? 'deleted' : 'kept'}`;
}

async function removeDebt(database: ShopDatabase, draw: Draws): Promise<string> {
  const debt = draw.pick((await database.credits.toArray()) as Stored<Credit>[]);
  if (!debt) return 'delete debt: none';
  await deleteCredit(debt.id, database);
  return `delete debt #${debt.id} "${debt.description}"`;
}

async function journal(database: ShopDatabase, draw: Draws): Promise<string> {
  const type = draw.chance(0.7) ? TransactionType.EXPENSE : TransactionType.INCOME;
  const amount = String(draw.cents(1, 20_000));
  const outcome = await addFinancialTransaction({ type, amount, category: 'Transport', description: 'Taxi' }, database);
  return `journal: ${type} ${amount} → ${outcome}`;
}

/** Closes the open shift, most often opening the next one at once; opens one when none is open. */
async function shift(database: ShopDatabase, draw: Draws): Promise<string> {
  const open = await findOpenShift(database);
  if (!open) return `open shift → ${await openShift('0', database)}`;
  const closed = await closeShift(open, database);
  if (!draw.chance(0.8)) return `close shift #${open.id} → ${closed}`;
  return `close shift #${open.id} → ${closed}, open the next → ${await openShift('10000', database)}`;
}

/** Moves the clock: minutes, or hours across local days, midnight and the hours before 03:00 included. */
async function clock(_database: ShopDatabase, draw: Draws): Promise<string> {
  const minutes = draw.chance(0.5) ? 5 + draw.below(180) : 60 * (4 + draw.below(40)) + draw.below(60);
  vi.setSystemTime(Date.now() + minutes * 60_000);
  return `clock +${minutes} min`;
}

const APPLY: Record<OperationKind, (database: ShopDatabase, draw: Draws) => Promise<string>> = {
  sale, edit, settle, handDebt, restock, correction, deleteProduct: removeProduct, deleteDebt: removeDebt, journal, shift, clock,
};

/**
 * Runs one step on the store and answers what it did, in words. A few minutes pass before each
 * step (none at times, so that records share an instant).
 */
export async function applyOperation(database: ShopDatabase, operation: Operation): Promise<string> {
  const draw = new Draws(operation.draws);
  vi.setSystemTime(Date.now() + draw.below(4) * 60_000);
  return APPLY[operation.kind](database, draw);
}

// What a store that lost no part of any sale looks like, checked on the records themselves: each
// sale whole (lines, their movements, its income entry or its debt), nothing left over from a
// posting that did not commit, stock and balances that add up.
import { creditRemaining } from '../../debts/creditAmounts';
import type { ShopDatabase } from '../../store';

export const INITIAL_STOCK = 1_000_000;
/** Contacts that the page seeds; any other one was added by a walk-in sale on credit. */
export const SEEDED_CLIENTS = 3;

const SALE_COMMENT = /^Vente (?:modifiée )?#(\d+)$/;
const RETURN_COMMENT = /^Modification vente #(\d+) — retour ancienne ligne$/;
const DEBT_DESCRIPTION = /^Vente à dette #(\d+)$/;

const close = (a: number, b: number) => Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(a), Math.abs(b));

export interface IntegrityReport {
  problems: string[];
  saleIds: number[];
  counts: Record<string, number>;
}

export async function checkIntegrity(database: ShopDatabase, vatRate: number): Promise<IntegrityReport> {
  const [products, movements, contacts, sales, items, credits, journal] = await Promise.all([
    database.products.toArray(),
    database.stockMovements.toArray(),
    database.contacts.toArray(),
    database.sales.toArray(),
    database.saleItems.toArray(),
    database.credits.toArray(),
    database.financialTransactions.toArray(),
  ]);
  const problems: string[] = [];
  const saleById = new Map(sales.map((sale) => [sale.id as number, sale]));
  const linesOf = new Map<number, typeof items>();
  for (const item of items) {
    if (!saleById.has(item.saleId)) problems.push(`ligne ${item.id} sans vente ${item.saleId}`);
    linesOf.set(item.saleId, [...(linesOf.get(item.saleId) ?? []), item]);
  }

  // Per sale and product: what its movements took out less what they gave back is what its
  // current lines hold.
  const moved = new Map<string, number>();
  for (const movement of movements) {
    const out = SALE_COMMENT.exec(movement.comment);
    const back = RETURN_COMMENT.exec(movement.comment);
    const match = out ?? back;
    if (!match) continue;
    const saleId = Number(match[1]);
    if (!saleById.has(saleId)) problems.push(`mouvement ${movement.id} sans vente ${saleId}`);
    if ((out && movement.type !== 'OUT') || (back && movement.type !== 'ADJUST')) problems.push(`mouvement ${movement.id} de type ${movement.type}`);
    const key = `${saleId}:${movement.productId}`;
    moved.set(key, (moved.get(key) ?? 0) + (out ? movement.quantityAdded : -movement.quantityAdded));
  }

  const entriesOf = new Map<number, number[]>();
  for (const entry of journal) {
    if (entry.referenceType !== 'SALE') continue;
    const saleId = entry.referenceId as number;
    if (!saleById.has(saleId)) problems.push(`écriture ${entry.id} sans vente ${saleId}`);
    entriesOf.set(saleId, [...(entriesOf.get(saleId) ?? []), entry.amount]);
  }
  const debtsOf = new Map<number, typeof credits>();
  for (const debt of credits) {
    const match = DEBT_DESCRIPTION.exec(debt.description);
    if (!match) continue;
    const saleId = Number(match[1]);
    if (!saleById.has(saleId)) problems.push(`dette ${debt.id} sans vente ${saleId}`);
    debtsOf.set(saleId, [...(debtsOf.get(saleId) ?? []), debt]);
  }

  const soldOf = new Map<number, number>();
  for (const sale of sales) {
    const id = sale.id as number;
    const lines = linesOf.get(id) ?? [];
    if (lines.length === 0) problems.push(`vente ${id} sans ligne`);
    let subtotal = 0;
    let profit = 0;
    const held = new Map<number, number>();
    for (const item of lines) {
      subtotal += item.priceAtSale * item.quantity;
      profit += item.profitAtSale;
      held.set(item.productId, (held.get(item.productId) ?? 0) + item.quantity);
      soldOf.set(item.productId, (soldOf.get(item.productId) ?? 0) + item.quantity);
    }
    if (!close(sale.totalAmount, subtotal * (1 + vatRate / 100))) problems.push(`vente ${id}: total ${sale.totalAmount} pour des lignes de ${subtotal}`);
    if (!close(sale.totalProfit, profit)) problems.push(`vente ${id}: marge ${sale.totalProfit} pour ${profit}`);
    const productIds = new Set([...held.keys(), ...[...moved.keys()].filter((key) => key.startsWith(`${id}:`)).map((key) => Number(key.split(':')[1]))]);
    for (const productId of productIds) {
      const net = moved.get(`${id}:${productId}`) ?? 0;
      if (net !== (held.get(productId) ?? 0)) problems.push(`vente ${id}, produit ${productId}: mouvements ${net}, lignes ${held.get(productId) ?? 0}`);
    }
    const entries = entriesOf.get(id) ?? [];
    const debts = debtsOf.get(id) ?? [];
    if (sale.isCredit) {
      if (entries.length > 0) problems.push(`vente à crédit ${id} avec écriture`);
      if (debts.length !== 1 || debts[0].contactId !== sale.customerId || !close(debts[0].amount, sale.totalAmount)) {
        problems.push(`vente à crédit ${id}: ${debts.length} dette(s) au lieu d'une de ${sale.totalAmount}`);
      }
    } else {
      if (debts.length > 0) problems.push(`vente ${id} payée avec dette`);
      if (entries.length !== 1 || !close(entries[0], sale.totalAmount)) problems.push(`vente ${id}: écritures ${JSON.stringify(entries)}`);
    }
  }

  for (const product of products) {
    const expected = INITIAL_STOCK - (soldOf.get(product.id as number) ?? 0);
    if (product.currentStock !== expected) problems.push(`produit ${product.id}: stock ${product.currentStock} au lieu de ${expected}`);
    const chain = movements.filter((movement) => movement.productId === product.id);
    let stock = INITIAL_STOCK;
    for (const movement of chain) {
      if (movement.previousStock !== stock) problems.push(`mouvement ${movement.id}: part de ${movement.previousStock}, stock ${stock}`);
      stock = movement.newStock;
    }
    if (stock !== product.currentStock) problems.push(`produit ${product.id}: mouvements jusqu'à ${stock}, stock ${product.currentStock}`);
  }

  const customers = new Set(sales.map((sale) => sale.customerId));
  for (const contact of contacts) {
    const owed = credits.filter((debt) => debt.contactId === contact.id).reduce((sum, debt) => sum + creditRemaining(debt), 0);
    if (!close(contact.balance, owed)) problems.push(`client ${contact.id}: solde ${contact.balance}, dettes ${owed}`);
    if ((contact.id as number) > SEEDED_CLIENTS && !customers.has(contact.id)) problems.push(`client de passage ${contact.id} sans vente`);
  }

  return {
    problems,
    saleIds: sales.map((sale) => sale.id as number),
    counts: { sales: sales.length, saleItems: items.length, stockMovements: movements.length, credits: credits.length, contacts: contacts.length },
  };
}

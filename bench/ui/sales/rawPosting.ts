// The same reads and writes as the quick sale's posting (ui/sales/posting.ts), written against the
// raw IndexedDB API in one transaction: the baseline the posting through the store is held to.
import { cartTotals } from '../../../ui/sales/cart';
import { SALE_TABLES, isDebtOfSale } from '../../../ui/sales/posting';
import { saleRecord, settlementDay, SALE_FIELDS, type SaleDraft } from '../../../ui/sales/saleDraft';
import type { Contact, Credit, FinancialTransaction, Product, Sale, SaleItem } from '../../../ui/store/types';

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

/** Fires every request at once, as the store's bulk calls do, and waits for all of them. */
function all<T>(requests: IDBRequest<T>[]): Promise<T[]> {
  return Promise.all(requests.map((req) => request(req)));
}

interface StockLine {
  productId: number;
  type: 'OUT' | 'ADJUST';
  quantity: number;
  cost: (product: Product) => number;
  comment: string;
}

async function writeStockLines(store: (name: string) => IDBObjectStore, lines: StockLine[], now: Date): Promise<void> {
  const ids = [...new Set(lines.map((line) => line.productId))];
  const stored = (await all(ids.map((id) => store('products').get(id)))) as (Product & { id: number } | undefined)[];
  const products = new Map<number, Product & { id: number }>();
  stored.forEach((product, index) => product && products.set(ids[index], { ...product }));
  const movements: object[] = [];
  for (const line of lines) {
    const product = products.get(line.productId);
    if (!product) continue;
    const previousStock = product.currentStock;
    if (line.type === 'OUT' && previousStock < line.quantity) throw new Error('Stock insuffisant');
    const newStock = line.type === 'OUT' ? previousStock - line.quantity : previousStock + line.quantity;
    movements.push({
      productId: product.id, date: now, quantityAdded: line.quantity, type: line.type, previousStock, newStock,
      costPriceAtTime: line.cost(product), comment: line.comment,
    });
    product.currentStock = newStock;
    product.lastUpdated = now;
  }
  const changed = new Set(movements.map((movement) => (movement as { productId: number }).productId));
  await all([...products.values()].filter((product) => changed.has(product.id)).map((product) => store('products').put(product)));
  await all(movements.map((movement) => store('stockMovements').add(movement)));
}

export async function postSaleRaw(
  raw: IDBDatabase,
  draft: SaleDraft,
  shiftId: number,
  durability: IDBTransactionDurability,
): Promise<number> {
  const tx = raw.transaction([...SALE_TABLES], 'readwrite', { durability });
  const done = new Promise<void>((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = () => reject(tx.error);
    tx.onabort = () => reject(tx.error ?? new Error('transaction abandonnée'));
  });
  const store = (name: string) => tx.objectStore(name);
  const { total, profit } = cartTotals(draft.cart, draft.vatRate);
  const now = new Date();
  const clientId = draft.clientId;
  const edited = draft.editingSaleId !== undefined;
  let saleId: number;

  if (edited) {
    saleId = draft.editingSaleId as number;
    const stored = (await request(store('sales').get(saleId))) as Sale & { id: number };
    const items = (await request(store('saleItems').index('saleId').getAll(saleId))) as SaleItem[];
    await writeStockLines(store, items.map((item) => ({
      productId: item.productId, type: 'ADJUST' as const, quantity: item.quantity,
      cost: (product: Product) => item.costAtSale || product.buyPrice || 0, comment: `Modification vente #${saleId} — retour ancienne ligne`,
    })), now);
    const entries = (await request(store('financialTransactions').index('shiftId').getAll(stored.shiftId))) as FinancialTransaction[];
    const entryIds = entries.filter((entry) => entry.referenceType === 'SALE' && entry.referenceId === saleId).map((entry) => entry.id as number);
    await all(entryIds.map((id) => store('financialTransactions').delete(id)));
    if (stored.isCredit && typeof stored.customerId === 'number') {
      const debts = ((await request(store('credits').index('contactId').getAll(stored.customerId))) as Credit[]).filter((debt) =>
        isDebtOfSale(debt.description, saleId),
      );
      const contact = (await request(store('contacts').get(stored.customerId))) as Contact | undefined;
      const remaining = debts.reduce((sum, debt) => sum + (debt.remainingAmount ?? debt.amount), 0);
      if (contact) await request(store('contacts').put({ ...contact, balance: contact.balance - remaining }));
      await all(debts.map((debt) => store('credits').delete(debt.id as number)));
    }
    await all(items.map((item) => store('saleItems').delete(item.id as number)));
    const next = saleRecord(draft, { date: stored.date, customerId: clientId, total, profit, shiftId });
    const record: Record<string, unknown> = { ...stored };
    for (const field of SALE_FIELDS) {
      if (next[field] === undefined) delete record[field];
      else record[field] = next[field];
    }
    await request(store('sales').put(record));
  } else {
    saleId = (await request(store('sales').add(saleRecord(draft, { date: now, customerId: clientId, total, profit, shiftId })))) as number;
  }

  const comment = edited ? `Vente modifiée #${saleId}` : `Vente #${saleId}`;
  await all(draft.cart.map((line) => store('saleItems').add({
    saleId, productId: line.productId, quantity: line.quantity, priceAtSale: line.price, costAtSale: line.cost,
    profitAtSale: (line.price - line.cost) * line.quantity,
  })));
  await writeStockLines(store, draft.cart.map((line) => ({
    productId: line.productId, type: 'OUT' as const, quantity: line.quantity, cost: (product: Product) => product.buyPrice, comment,
  })), now);
  if (!draft.isCredit) {
    await request(store('financialTransactions').add({
      date: now, type: 'RECETTE', amount: total, category: 'VENTE', description: comment, referenceId: saleId,
      referenceType: 'SALE', shiftId,
    }));
  } else {
    const contact = (await request(store('contacts').get(clientId as number))) as Contact;
    await request(store('contacts').put({ ...contact, balance: contact.balance + total }));
    const debt: Credit = {
      contactId: clientId as number, type: 'CREDIT_CLIENT', amount: total, originalAmount: total, date: now,
      status: 'PENDING', description: `Vente à dette #${saleId}`,
    };
    const dueDate = settlementDay(draft);
    if (dueDate) debt.dueDate = dueDate;
    await request(store('credits').add(debt));
  }
  await done;
  return saleId;
}

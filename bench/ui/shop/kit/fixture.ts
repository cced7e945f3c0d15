// A shop after five years, generated the same way from its seed on every run: 3,000 products,
// 2,000 contacts, 1,800 shifts, 365,000 sales with 1,000,000 lines, 400,000 stock movements,
// 300,000 journal entries and 20,000 debts, dated back from the day the fixture is made so that
// "today" has its sales. Records come out day by day, in id order per table, so that a table is
// written without holding the whole shop in memory.
//
// The sizes are those of the target, not of one consistent history: not every sale line has its
// stock movement and not every cash sale its journal entry (both tables would be larger), and
// stocks are not replayed from the movements.
import type {
  Contact,
  Credit,
  FinancialTransaction,
  ManualInventory,
  PersonnelMember,
  Product,
  Sale,
  SaleItem,
  Shift,
  ShopConfig,
  StockMovement,
} from '../../../../ui/store/types';
import { integers, picker, PRODUCT_NUANCES, PRODUCT_WORDS, random } from '../../common/fixtures';

/** The five-year sizes; `scale` (0 to 1) shrinks the long tables for a quick trial of the benchmark. */
export const FULL_SIZES = {
  products: 3_000,
  contacts: 2_000,
  shifts: 1_800,
  sales: 365_000,
  saleItems: 1_000_000,
  stockMovements: 400_000,
  financialTransactions: 300_000,
  credits: 20_000,
  personnel: 12,
  manualInventories: 60,
  config: 1,
} as const;
export type FixtureTable = keyof typeof FULL_SIZES;
export type Sizes = Record<FixtureTable, number>;

export function sizesFor(scale: number): Sizes {
  const long = (n: number) => Math.round(n * scale);
  return {
    ...FULL_SIZES,
    sales: Math.round(FULL_SIZES.sales * scale / DAYS) * DAYS,
    saleItems: long(FULL_SIZES.saleItems),
    stockMovements: long(FULL_SIZES.stockMovements),
    financialTransactions: long(FULL_SIZES.financialTransactions),
    credits: long(FULL_SIZES.credits),
  };
}

export const DAYS = 1_825;
const CLIENTS = 1_700;

/** Whether item `i` of `count` is one of `chosen` spread evenly among them (exactly `chosen` are). */
const spread = (i: number, count: number, chosen: number) =>
  Math.floor(((i + 1) * chosen) / count) - Math.floor((i * chosen) / count) === 1;

export type RecordOf = {
  products: Product; contacts: Contact; shifts: Shift; sales: Sale; saleItems: SaleItem;
  stockMovements: StockMovement; financialTransactions: FinancialTransaction; credits: Credit;
  personnel: PersonnelMember; manualInventories: ManualInventory; config: ShopConfig;
};
export type Sink = <T extends FixtureTable>(table: T, record: RecordOf[T] & { id: number }) => void | Promise<void>;

export interface FixtureInfo {
  seed: number;
  /** 1 for the five-year shop. */
  scale: number;
  /** The moment the fixture was made; the last day of sales is its local day. */
  madeAt: number;
}

/** Local midnight `daysBack` days before the local day of `now`. */
function dayStart(now: number, daysBack: number): number {
  const date = new Date(now);
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() - daysBack).getTime();
}


export function productName(index: number): string {
  return `${PRODUCT_WORDS[index % PRODUCT_WORDS.length]} ${PRODUCT_NUANCES[Math.floor(index / PRODUCT_WORDS.length) % PRODUCT_NUANCES.length]} ${Math.floor(index / 100) + 1}`;
}

/** Generates the whole shop into `sink`, table records in ascending id. */
export async function generateShop({ seed, scale, madeAt }: FixtureInfo, sink: Sink): Promise<void> {
  const SIZES = sizesFor(scale);
  const SALES_PER_DAY = SIZES.sales / DAYS;
  const CREDIT_SALES = Math.round(15_000 * scale);
  const SALE_ENTRIES = Math.round(280_000 * scale);
  const SETTLEMENT_ENTRIES = Math.round(8_000 * scale);
  const MANUAL_ENTRIES = SIZES.financialTransactions - SALE_ENTRIES - SETTLEMENT_ENTRIES;
  const MANUAL_DEBTS = SIZES.credits - CREDIT_SALES;
  const INITIAL_ENTRIES = SIZES.products;
  const RESTOCKS = Math.round(57_000 * scale);
  const CORRECTIONS = Math.round(10_000 * scale);
  const OUT_MOVEMENTS = SIZES.stockMovements - INITIAL_ENTRIES - RESTOCKS - CORRECTIONS;
  const next = random(seed);
  const pick = picker(next);
  const between = integers(next);
  const ids: Record<FixtureTable, number> = {
    products: 0, contacts: 0, shifts: 0, sales: 0, saleItems: 0, stockMovements: 0,
    financialTransactions: 0, credits: 0, personnel: 0, manualInventories: 0, config: 0,
  };
  const emit = async <T extends FixtureTable>(table: T, record: RecordOf[T]) => {
    ids[table] += 1;
    await sink(table, { ...record, id: ids[table] });
    return ids[table];
  };
  const firstDay = dayStart(madeAt, DAYS - 1);
  // Local clock times of a day, and the UTC midnight that a day picked in a date field is stored as.
  const at = (day: number, hour: number, minute = 0) => {
    const start = new Date(firstDay);
    return new Date(start.getFullYear(), start.getMonth(), start.getDate() + day, hour, minute);
  };
  const pickedDay = (day: number) => {
    const local = at(day, 12);
    return new Date(Date.UTC(local.getFullYear(), local.getMonth(), local.getDate()));
  };

  await emit('config', { shopName: 'VELORANE', shopAddress: 'Rue 123, Anosibe, Antananarivo', shopPhone: '+261 34 12 345 67', shopNIF: '', shopSTAT: '', currency: 'Ar', logo: '' });
  for (let i = 0; i < SIZES.personnel; i += 1) {
    await emit('personnel', { firstName: `Prénom ${i + 1}`, lastName: `Nom ${String.fromCharCode(65 + (i % 26))}`, poste: 'Vendeur / Vendeuse', address: 'Antananarivo', createdAt: at(i * 30, 9) });
  }

  // Products: entered over the first year, stocks as they stand today (a few out or low).
  const prices: Array<{ buy: number; sell: number; unit: Product['unit']; otherUnit?: string }> = [];
  for (let i = 0; i < SIZES.products; i += 1) {
    const buy = between(10, 400) * 50;
    const sell = Math.round((buy * (1.3 + next() * 0.5)) / 50) * 50;
    const kind = next();
    const unit: Product['unit'] = kind < 0.8 ? 'PIÈCE' : kind < 0.93 ? 'SACHET' : 'autre';
    const otherUnit = unit === 'autre' ? pick(['Flacon', 'Tube', 'Pot']) : undefined;
    prices.push({ buy, sell, unit, otherUnit });
    const entryDate = pickedDay(Math.floor((i / SIZES.products) * 360));
    const stock = next() < 0.05 ? between(0, 5) : between(6, 240);
    await emit('products', {
      name: productName(i), buyPrice: buy, sellPrice: sell, currentStock: stock, unit, ...(otherUnit ? { otherUnit } : {}),
      entryDate, lastUpdated: at(DAYS - 1 - between(0, 60), 10),
    });
  }

  for (let i = 0; i < SIZES.contacts; i += 1) {
    const client = i < CLIENTS;
    await emit('contacts', {
      name: client ? `Client ${i + 1} ${pick(['Rasoa', 'Hery', 'Lova', 'Faly', 'Tiana', 'Mamy'])}` : `Fournisseur ${i - CLIENTS + 1} ${pick(['Cosmétiques Ivato', 'Parfumerie Lumière', 'Grossiste Analakely'])}`,
      type: client ? 'CLIENT' : 'FOURNISSEUR',
      phone: `034 ${between(10, 99)} ${between(100, 999)} ${between(10, 99)}`,
      address: pick(['Anosibe', 'Analakely', 'Ivato', 'Ambohijatovo', 'Isotry']),
      balance: client ? (next() < 0.1 ? between(1, 60) * 1000 : 0) : (next() < 0.3 ? -between(1, 200) * 1000 : 0),
    });
  }

  // The first movements: each product's initial stock on its entry day.
  for (let i = 0; i < SIZES.products; i += 1) {
    await emit('stockMovements', {
      productId: i + 1, date: pickedDay(Math.floor((i / SIZES.products) * 360)),
      quantityAdded: 24, type: 'IN', previousStock: 0, newStock: 24, costPriceAtTime: prices[i].buy, sellPriceAtTime: prices[i].sell,
      comment: `Création nouveau produit cosmétique avec quantité initiale — 24 ${prices[i].otherUnit ?? prices[i].unit}`,
    });
  }

  let sale = 0;
  let line = 0;
  let cashSale = 0;
  let outMovement = 0;
  let stockChanges = 0;
  let otherEntries = 0;
  let manualDebts = 0;
  const dueBy = (day: number, total: number) => Math.floor(((day + 1) * total) / DAYS);
  const shiftDays = DAYS - SIZES.shifts;
  const unpaidFrom = DAYS - 90;
  for (let day = 0; day < DAYS; day += 1) {
    const shiftId = day >= shiftDays ? await emit('shifts', {
      openDate: at(day, 7, 45), openBalance: between(0, 20) * 5000,
      ...(day === DAYS - 1 ? { status: 'OUVERT' as const } : { status: 'FERME' as const, closeDate: at(day, 19, 10), closeBalance: 0 }),
    }) : 0;
    // Deliveries and corrections, dated on the picked day (its UTC midnight).
    for (; stockChanges < dueBy(day, RESTOCKS + CORRECTIONS); stockChanges += 1) {
      const productId = between(1, SIZES.products);
      const price = prices[productId - 1];
      const correction = spread(stockChanges, RESTOCKS + CORRECTIONS, CORRECTIONS);
      const quantity = correction ? between(1, 4) : between(6, 48);
      const previous = between(0, 60);
      const date = pickedDay(day);
      await emit('stockMovements', correction
        ? { productId, date, quantityAdded: quantity, type: 'ADJUST', previousStock: previous + quantity, newStock: previous, costPriceAtTime: price.buy, sellPriceAtTime: price.sell, comment: `Ajustement stock réel depuis Produits cosmétiques — sortie/correction -${quantity}` }
        : { productId, date, quantityAdded: quantity, type: 'IN', previousStock: previous, newStock: previous + quantity, costPriceAtTime: price.buy, sellPriceAtTime: price.sell, comment: `Nouvelle entrée du produit cosmétique existant — ${quantity} ${price.otherUnit ?? price.unit}` });
    }
    for (let k = 0; k < SALES_PER_DAY; k += 1, sale += 1) {
      const date = at(day, 8, Math.floor((k / SALES_PER_DAY) * 600) + between(0, 2));
      const lineCount = spread(sale, SIZES.sales, SIZES.saleItems - 2 * SIZES.sales) ? 3 : 2;
      const lines: Array<Omit<SaleItem, 'saleId'>> = [];
      for (let l = 0; l < lineCount; l += 1) {
        const productId = between(1, SIZES.products);
        const quantity = between(1, 3);
        const { buy, sell } = prices[productId - 1];
        lines.push({ productId, quantity, priceAtSale: sell, costAtSale: buy, profitAtSale: (sell - buy) * quantity });
      }
      const totalAmount = lines.reduce((sum, l) => sum + l.priceAtSale * l.quantity, 0);
      const totalProfit = lines.reduce((sum, l) => sum + l.profitAtSale, 0);
      const credit = spread(sale, SIZES.sales, CREDIT_SALES);
      const customerId = credit || next() < 0.2 ? between(1, CLIENTS) : undefined;
      const mobile = next() < 0.15;
      const saleId = await emit('sales', {
        date, ...(customerId ? { customerId } : {}), totalAmount, totalProfit, isSpecialCustomerProfit: next() < 0.02,
        paymentMethod: mobile ? 'MOBILE_MONEY' : 'ESPECE', ...(mobile ? { paymentRef: `MP${between(100000, 999999)}` } : {}),
        isCredit: credit, shiftId,
      } as Sale);
      for (const item of lines) {
        await emit('saleItems', { ...item, saleId });
        if (outMovement < OUT_MOVEMENTS && spread(line, SIZES.saleItems, OUT_MOVEMENTS)) {
          const previous = between(item.quantity, 200);
          await emit('stockMovements', {
            productId: item.productId, date, quantityAdded: item.quantity, type: 'OUT', previousStock: previous,
            newStock: previous - item.quantity, costPriceAtTime: item.costAtSale, comment: `Vente #${saleId}`,
          });
          outMovement += 1;
        }
        line += 1;
      }
      if (credit) {
        const paid = day < unpaidFrom || next() < 0.3;
        const partial = !paid && next() < 0.4;
        const remaining = paid ? 0 : partial ? Math.round(totalAmount / 2) : totalAmount;
        const history = paid || partial ? [{ amount: totalAmount - remaining, paymentDate: at(Math.min(DAYS - 1, day + between(3, 40)), 15) }] : undefined;
        const dueDay = day + between(7, 60);
        await emit('credits', {
          contactId: customerId!, type: 'CREDIT_CLIENT', amount: paid || partial ? remaining : totalAmount, originalAmount: totalAmount,
          ...(history ? { remainingAmount: remaining, paymentHistory: history } : {}), date,
          ...(dueDay < DAYS + 30 && next() < 0.7 ? { dueDate: at(Math.min(dueDay, DAYS + 30), 8) } : {}),
          status: paid ? 'PAID' : partial ? 'PARTIAL' : 'PENDING', description: `Vente à dette #${saleId}`,
        });
      } else if (spread(cashSale++, SIZES.sales - CREDIT_SALES, SALE_ENTRIES)) {
        await emit('financialTransactions', {
          date, type: 'RECETTE', amount: totalAmount, category: 'VENTE', description: `Vente #${saleId}`, referenceId: saleId, referenceType: 'SALE', shiftId,
        });
      }
    }
    // The day's other entries and debts, in the evening.
    for (; otherEntries < dueBy(day, MANUAL_ENTRIES + SETTLEMENT_ENTRIES); otherEntries += 1) {
      const settlement = spread(otherEntries, MANUAL_ENTRIES + SETTLEMENT_ENTRIES, SETTLEMENT_ENTRIES);
      await emit('financialTransactions', settlement
        ? { date: at(day, 18, between(0, 50)), type: next() < 0.8 ? 'RECETTE' : 'DEPENSE', amount: between(1, 200) * 500, category: 'CREDIT_REGLEMENT', description: `Règlement dette — Client ${between(1, CLIENTS)}`, shiftId }
        : { date: at(day, 18, between(0, 50)), type: next() < 0.85 ? 'DEPENSE' : 'RECETTE', amount: between(1, 400) * 250, category: pick(['Transport', 'Loyer', 'Bonus', 'Électricité', 'Emballages', 'Apport']), description: next() < 0.5 ? '' : `Note du jour ${day}`, shiftId });
    }
    for (; manualDebts < dueBy(day, MANUAL_DEBTS); manualDebts += 1) {
      const supplier = next() < 0.5;
      const amount = between(1, 500) * 1000;
      const open = day >= unpaidFrom && next() < 0.5;
      await emit('credits', {
        contactId: supplier ? between(CLIENTS + 1, SIZES.contacts) : between(1, CLIENTS), type: supplier ? 'CREDIT_FOURNISSEUR' : 'CREDIT_CLIENT',
        amount: open ? amount : 0, originalAmount: amount, remainingAmount: open ? amount : 0, paymentHistory: open ? [] : [{ amount, paymentDate: at(day, 17) }],
        date: at(day, 11), ...(open ? { dueDate: at(Math.min(day + between(10, 40), DAYS + 20), 8) } : {}),
        status: open ? 'PENDING' : 'PAID', description: supplier ? 'Livraison à crédit' : 'Avance client',
      });
    }
    if (day % 30 === 15 && ids.manualInventories < SIZES.manualInventories) {
      await emit('manualInventories', {
        date: pickedDay(day),
        title: 'Inventaire manuel', responsible: 'Gérant', reason: 'Contrôle mensuel', notes: '', createdAt: at(day, 19, 30),
        items: Array.from({ length: 40 }, (_, i) => ({ productName: productName((day + i * 37) % SIZES.products), theoreticalQuantity: 20, countedQuantity: 18 + (i % 4), observation: i % 7 === 0 ? 'Abîmé' : '' })),
      });
    }
  }
}

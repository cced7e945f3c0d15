// A busy shop's records over a number of years, generated the same way on every run from a fixed
// seed: at five years 365,000 sales, 1,000,000 sale lines, 400,000 stock movements, 300,000
// journal entries, 20,000 debts, 3,000 products, 2,000 contacts and 1,800 shifts. Tables come in
// slices, so the page never holds more of them than one slice while it fills the store.
import type {
  Contact, Credit, FinancialTransaction, ManualInventory, PersonnelMember, Product, Sale, SaleItem, Shift,
  ShopConfig, StockMovement,
} from '../../../ui/store/types';
import type { TableName } from '../../../ui/store/db';
import { DAY_MS, integers, picker, PRODUCT_NUANCES, PRODUCT_WORDS, random } from '../common/fixtures';

export const FIVE_YEARS = {
  products: 3_000, stockMovements: 400_000, contacts: 2_000, sales: 365_000, saleItems: 1_000_000, credits: 20_000,
  financialTransactions: 300_000, shifts: 1_800, config: 1, personnel: 12, manualInventories: 60,
} as const satisfies Record<TableName, number>;

const START = Date.UTC(2021, 0, 4);
const SLICE = 50_000;

export type Sizes = Record<TableName, number>;

/** The sizes at `years` (the fixed tables stay; the others grow with time). */
export function sizesAt(years: number): Sizes {
  const scaled = (count: number) => Math.max(1, Math.round((count * years) / 5));
  return {
    products: scaled(FIVE_YEARS.products), stockMovements: scaled(FIVE_YEARS.stockMovements),
    contacts: scaled(FIVE_YEARS.contacts), sales: scaled(FIVE_YEARS.sales), saleItems: scaled(FIVE_YEARS.saleItems),
    credits: scaled(FIVE_YEARS.credits), financialTransactions: scaled(FIVE_YEARS.financialTransactions),
    shifts: scaled(FIVE_YEARS.shifts), config: 1, personnel: FIVE_YEARS.personnel,
    manualInventories: scaled(FIVE_YEARS.manualInventories),
  };
}

/** Exactly `total` items spread over `over` owners: how many the owner `index` (from 0) has. */
const share = (index: number, total: number, over: number) =>
  Math.floor(((index + 1) * total) / over) - Math.floor((index * total) / over);

/** Every table's records at `years`, one slice of at most 50,000 at a time, in table order. */
export function* shopSlices(years: number): Generator<[TableName, object[]]> {
  const sizes = sizesAt(years);
  const next = random(20260131);
  const pick = picker(next);
  const int = integers(next);
  const days = Math.max(1, Math.round(years * 365.25));
  const at = (day: number, minutes = 0) => new Date(START + day * DAY_MS + minutes * 60_000);
  const dayOf = (index: number, count: number) => Math.floor((index * days) / count);

  const prices: number[] = [];
  const products: Product[] = [];
  for (let id = 1; id <= sizes.products; id += 1) {
    const buyPrice = int(5, 400) * 100 + (id % 7 === 0 ? 0.5 : 0);
    prices.push(buyPrice);
    products.push({
      id, name: `${pick(PRODUCT_WORDS)} ${pick(PRODUCT_NUANCES)} ${id}`, buyPrice, sellPrice: Math.round(buyPrice * 1.35),
      currentStock: id % 9 === 0 ? 2.5 : int(0, 300), unit: id % 5 === 0 ? 'autre' : pick(['PIÈCE', 'SACHET'] as const),
      ...(id % 5 === 0 ? { otherUnit: 'Flacon 50 ml' } : {}), entryDate: at(dayOf(id - 1, sizes.products)),
      lastUpdated: at(int(0, days - 1), 600),
    });
  }
  yield ['products', products];
  const sellPrice = (productId: number) => Math.round(prices[productId - 1] * 1.35);

  for (let first = 1; first <= sizes.stockMovements; first += SLICE) {
    const rows: StockMovement[] = [];
    for (let id = first; id < first + SLICE && id <= sizes.stockMovements; id += 1) {
      const productId = int(1, sizes.products);
      const previousStock = int(0, 300);
      const quantityAdded = int(1, 50);
      const type = id % 3 === 0 ? 'OUT' : id % 17 === 0 ? 'ADJUST' : 'IN';
      const inward = type === 'IN';
      rows.push({
        id, productId, date: at(dayOf(id - 1, sizes.stockMovements), 480 + int(0, 600)), quantityAdded, type, previousStock,
        newStock: inward ? previousStock + quantityAdded : Math.max(0, previousStock - quantityAdded),
        costPriceAtTime: prices[productId - 1], ...(inward ? { sellPriceAtTime: sellPrice(productId) } : {}),
        comment: inward ? `Réapprovisionnement de ${quantityAdded}` : type === 'OUT' ? `Vente #${id}` : 'Correction de stock',
      });
    }
    yield ['stockMovements', rows];
  }

  const contacts: Contact[] = [];
  for (let id = 1; id <= sizes.contacts; id += 1) {
    contacts.push({
      id, name: `Contact ${id}`, type: id % 4 === 0 ? 'FOURNISSEUR' : 'CLIENT', balance: id % 4 === 0 ? -id * 1000 : id * 250,
      ...(id % 3 === 0 ? {} : { phone: `034 ${int(10, 99)} ${int(100, 999)} ${int(10, 99)}`, address: `Lot ${id} Antananarivo` }),
    });
  }
  yield ['contacts', contacts];

  // A sale is on credit when it is one of the `credits` spread evenly over the sales.
  const isCredit = (id: number) => share(id - 1, sizes.credits, sizes.sales) === 1;
  for (let first = 1; first <= sizes.sales; first += SLICE) {
    const rows: Sale[] = [];
    for (let id = first; id < first + SLICE && id <= sizes.sales; id += 1) {
      const day = dayOf(id - 1, sizes.sales);
      const credit = isCredit(id);
      const mobile = id % 4 === 1;
      const customerId = credit || id % 5 === 0 ? int(1, sizes.contacts) : undefined;
      const totalAmount = int(10, 4000) * 100;
      rows.push({
        id, date: at(day, 480 + int(0, 600)), totalAmount: totalAmount * 1.2, totalProfit: Math.round(totalAmount * 0.26),
        isSpecialCustomerProfit: id % 50 === 0, paymentMethod: mobile ? 'MOBILE_MONEY' : 'ESPECE', isCredit: credit,
        shiftId: Math.min(sizes.shifts, 1 + Math.floor((day * sizes.shifts) / days)),
        ...(customerId ? { customerId } : id % 3 === 0 ? { walkInCustomerName: 'Rasoa', walkInCustomerPhone: '034 11 222 33' } : {}),
        ...(mobile ? { paymentRef: `MP${id}` } : {}), ...(credit && id % 2 === 0 ? { paymentDate: at(day + 30) } : {}),
      });
    }
    yield ['sales', rows];
  }

  let line = 0;
  let rows: SaleItem[] = [];
  for (let saleIndex = 0; saleIndex < sizes.sales; saleIndex += 1) {
    for (let n = share(saleIndex, sizes.saleItems, sizes.sales); n > 0; n -= 1) {
      const productId = int(1, sizes.products);
      const quantity = int(1, 4);
      const priceAtSale = sellPrice(productId);
      const costAtSale = prices[productId - 1];
      line += 1;
      rows.push({
        id: line, saleId: saleIndex + 1, productId, quantity, priceAtSale, costAtSale,
        profitAtSale: (priceAtSale - costAtSale) * quantity,
      });
      if (rows.length === SLICE) {
        yield ['saleItems', rows];
        rows = [];
      }
    }
  }
  if (rows.length > 0) yield ['saleItems', rows];

  const credits: Credit[] = [];
  for (let id = 1; id <= sizes.credits; id += 1) {
    const saleId = Math.min(sizes.sales, Math.floor(((id - 0.5) * sizes.sales) / sizes.credits) + 1);
    const day = dayOf(saleId - 1, sizes.sales);
    const amount = int(10, 4000) * 100;
    const settled = id % 3 === 0;
    credits.push({
      id, contactId: int(1, sizes.contacts), type: id % 10 === 0 ? 'CREDIT_FOURNISSEUR' : 'CREDIT_CLIENT',
      amount: settled ? amount / 2 : amount, originalAmount: amount, date: at(day, 600),
      status: settled ? 'PARTIAL' : id % 7 === 0 ? 'PAID' : 'PENDING', description: `Vente à dette #${saleId}`,
      ...(id % 2 === 0 ? { dueDate: at(day + 30) } : {}),
      ...(settled
        ? {
            remainingAmount: amount / 2,
            paymentHistory: [{ amount: amount / 2, paymentDate: at(day + 5, 700), nextDueDate: at(day + 40), reason: 'Acompte' }],
          }
        : {}),
    });
  }
  yield ['credits', credits];

  for (let first = 1; first <= sizes.financialTransactions; first += SLICE) {
    const rows: FinancialTransaction[] = [];
    for (let id = first; id < first + SLICE && id <= sizes.financialTransactions; id += 1) {
      const day = dayOf(id - 1, sizes.financialTransactions);
      const shiftId = Math.min(sizes.shifts, 1 + Math.floor((day * sizes.shifts) / days));
      if (id % 30 === 0) {
        rows.push({
          id, date: at(day, 700), type: 'DEPENSE', amount: int(5, 500) * 100, category: pick(['Transport', 'Loyer', 'JIRAMA']),
          description: 'Dépense du jour', shiftId: id % 60 === 0 ? 0 : shiftId,
        });
      } else {
        const saleId = Math.min(sizes.sales, Math.floor((id * sizes.sales) / sizes.financialTransactions));
        rows.push({
          id, date: at(day, 480 + int(0, 600)), type: 'RECETTE', amount: int(10, 4000) * 120, category: 'VENTE',
          description: `Vente #${saleId}`, referenceId: saleId, referenceType: 'SALE', shiftId,
        });
      }
    }
    yield ['financialTransactions', rows];
  }

  const shifts: Shift[] = [];
  for (let id = 1; id <= sizes.shifts; id += 1) {
    const day = Math.floor(((id - 1) * days) / sizes.shifts);
    const open = id === sizes.shifts;
    shifts.push({
      id, openDate: at(day, 480), openBalance: 50_000, status: open ? 'OUVERT' : 'FERME',
      ...(open ? {} : { closeDate: at(day, 1080), closeBalance: int(0, 2000) * 1000 }),
    });
  }
  yield ['shifts', shifts];

  const config: ShopConfig[] = [{
    id: 1, shopName: 'Beauté Analamanga', shopAddress: 'Lot II A 12 Analakely', shopPhone: '034 00 000 00',
    shopNIF: '4000000000', shopSTAT: '47711 11 2020 0 00000', tvaPercentage: 20, currency: 'Ar',
    // A logo of some 60 kB, as a shop's scanned one.
    logo: `data:image/png;base64,${'iVBORw0KGgoAAAANSUhEUgAA'.repeat(2_500)}`,
  }];
  yield ['config', config];

  const personnel: PersonnelMember[] = Array.from({ length: sizes.personnel }, (_, index) => ({
    id: index + 1, firstName: `Prénom ${index}`, lastName: `Nom ${index}`, poste: 'Vendeur / Vendeuse',
    address: 'Antananarivo', createdAt: at(index * 30, 540), ...(index % 2 ? { cin: `10120${index}` } : { phone: '033 00 000 00' }),
  }));
  yield ['personnel', personnel];

  const manualInventories: ManualInventory[] = Array.from({ length: sizes.manualInventories }, (_, index) => ({
    id: index + 1, date: at(index * 30), title: `Inventaire ${index + 1}`, responsible: 'Gérante', reason: 'Fin de mois',
    notes: '', createdAt: at(index * 30, 600),
    items: products.slice(0, 200).map((product, item) => ({
      productName: product.name, theoreticalQuantity: product.currentStock, countedQuantity: product.currentStock - (item % 3),
      observation: item % 3 ? 'Écart' : '',
    })),
  }));
  yield ['manualInventories', manualInventories];
}

// A shop with records in every table and every optional field somewhere, generated the same way
// on every run; the backup's tests and its benchmark use it. Never imported by the program.
import type {
  Contact, Credit, FinancialTransaction, ManualInventory, PersonnelMember, Product, Sale, SaleItem, Shift,
  ShopConfig, StockMovement,
} from '../store/types';
import { backupFilePieces } from './format/backupText';
import type { BackupTableName } from './format/constants';

export type ShopRecords = { [K in BackupTableName]: object[] };

const DAY_MS = 86_400_000;
const START = Date.UTC(2021, 0, 1);
const WORDS = ['Crème', 'Lait', 'Savon', 'Gel', 'Sérum', 'Huile', 'Baume', 'Masque'];
const NUANCES = ['karité', 'coco', 'aloès', 'vanille', 'rose', 'argan'];

function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    int: (low: number, high: number) => low + Math.floor(next() * (high - low + 1)),
    pick: <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)],
  };
}

/**
 * `sales` sets the size: about 2.5 lines, one movement, 0.9 journal entries and 0.1 debts per
 * sale, a product per 20 sales (at least 20), one shift per 100 sales (at least 5).
 */
export function buildShopRecords(sales: number, seed = 20240531): ShopRecords {
  const { int, pick } = generator(seed);
  const days = Math.max(5, Math.ceil(sales / 100));
  const at = (day: number, minutes = 0) => new Date(START + day * DAY_MS + minutes * 60_000);

  const products: Product[] = [];
  for (let id = 1; id <= Math.max(20, Math.ceil(sales / 20)); id += 1) {
    const buyPrice = int(5, 400) * 100 + (id % 7 === 0 ? 0.5 : 0);
    products.push({
      id, name: `${pick(WORDS)} ${pick(NUANCES)} ${id}`, buyPrice, sellPrice: Math.round(buyPrice * 1.35),
      currentStock: id % 9 === 0 ? 2.5 : int(0, 300), unit: id % 5 === 0 ? 'autre' : pick(['PIÈCE', 'SACHET'] as const),
      ...(id % 5 === 0 ? { otherUnit: 'Flacon 50 ml' } : {}), entryDate: at(int(0, 3)), lastUpdated: at(int(3, days - 1), 600),
    });
  }
  const contacts: Contact[] = [];
  for (let id = 1; id <= Math.max(10, Math.ceil(sales / 40)); id += 1) {
    contacts.push({
      id, name: `Contact ${id}`, type: id % 4 === 0 ? 'FOURNISSEUR' : 'CLIENT', balance: id % 4 === 0 ? -id * 1000 : id * 250,
      ...(id % 3 === 0 ? {} : { phone: `034 ${int(10, 99)} ${int(100, 999)} ${int(10, 99)}`, address: `Lot ${id} Antananarivo` }),
    });
  }
  const shifts: Shift[] = [];
  for (let day = 0; day < days; day += 1) {
    const open = day === days - 1;
    shifts.push({
      id: day + 1, openDate: at(day, 480), openBalance: 50_000, status: open ? 'OUVERT' : 'FERME',
      ...(open ? {} : { closeDate: at(day, 1080), closeBalance: 0 }),
    });
  }
  const saleRows: Sale[] = [];
  const saleItems: SaleItem[] = [];
  const financialTransactions: FinancialTransaction[] = [];
  const credits: Credit[] = [];
  const stockMovements: StockMovement[] = [];
  for (let id = 1; id <= sales; id += 1) {
    const day = Math.floor(((id - 1) * days) / sales);
    const date = at(day, 480 + int(0, 600));
    let totalAmount = 0;
    let totalProfit = 0;
    for (let line = 0; line < (id % 2 === 0 ? 3 : 2); line += 1) {
      const product = products[int(0, products.length - 1)];
      const quantity = int(1, 4);
      const profitAtSale = (product.sellPrice - product.buyPrice) * quantity;
      totalAmount += product.sellPrice * quantity;
      totalProfit += profitAtSale;
      saleItems.push({
        id: saleItems.length + 1, saleId: id, productId: product.id!, quantity, priceAtSale: product.sellPrice,
        costAtSale: product.buyPrice, profitAtSale,
      });
    }
    const isCredit = id % 10 === 0;
    const mobile = id % 4 === 1;
    const customerId = isCredit || id % 5 === 0 ? int(1, contacts.length) : undefined;
    saleRows.push({
      id, date, totalAmount: totalAmount * 1.2, totalProfit, isSpecialCustomerProfit: id % 50 === 0,
      paymentMethod: mobile ? 'MOBILE_MONEY' : 'ESPECE', isCredit, shiftId: day + 1,
      ...(customerId ? { customerId } : id % 3 === 0 ? { walkInCustomerName: 'Rasoa', walkInCustomerPhone: '034 11 222 33' } : {}),
      ...(mobile ? { paymentRef: `MP${id}` } : {}),
      ...(isCredit && id % 20 === 0 ? { paymentDate: at(day + 30) } : {}),
    });
    if (isCredit) {
      const settled = id % 30 === 0;
      credits.push({
        id: credits.length + 1, contactId: customerId!, type: 'CREDIT_CLIENT', amount: settled ? totalAmount / 2 : totalAmount,
        originalAmount: totalAmount, date, status: settled ? 'PARTIAL' : 'PENDING', description: `Vente à dette #${id}`,
        ...(id % 20 === 0 ? { dueDate: at(day + 30) } : {}),
        ...(settled
          ? {
              remainingAmount: totalAmount / 2,
              paymentHistory: [{ amount: totalAmount / 2, paymentDate: at(day + 5, 700), nextDueDate: at(day + 40), reason: 'Acompte' }],
            }
          : {}),
      });
    } else {
      financialTransactions.push({
        id: financialTransactions.length + 1, date, type: 'RECETTE', amount: totalAmount * 1.2, category: 'VENTE',
        description: `Vente #${id}`, referenceId: id, referenceType: 'SALE', shiftId: day + 1,
      });
    }
    const product = products[int(0, products.length - 1)];
    const previousStock = int(0, 300);
    const quantityAdded = int(1, 50);
    const inward = id % 3 !== 0;
    stockMovements.push({
      id, productId: product.id!, date: at(int(0, days - 1)), quantityAdded, type: inward ? 'IN' : 'OUT', previousStock,
      newStock: inward ? previousStock + quantityAdded : Math.max(0, previousStock - quantityAdded),
      costPriceAtTime: product.buyPrice, ...(inward ? { sellPriceAtTime: product.sellPrice } : {}),
      comment: inward ? `Réapprovisionnement de ${quantityAdded}` : `Vente #${id}`,
    });
  }
  financialTransactions.push({
    id: financialTransactions.length + 1, date: at(1, 700), type: 'DEPENSE', amount: 12_500, category: 'Transport',
    description: 'Taxi-be', shiftId: 0,
  });
  const config: ShopConfig[] = [{
    id: 1, shopName: 'Beauté Analamanga', shopAddress: 'Lot II A 12 Analakely', shopPhone: '034 00 000 00',
    shopNIF: '4000000000', shopSTAT: '47711 11 2020 0 00000', tvaPercentage: 20, currency: 'Ar',
    logo: 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  }];
  const personnel: PersonnelMember[] = Array.from({ length: 8 }, (_, index) => ({
    id: index + 1, firstName: `Prénom ${index}`, lastName: `Nom ${index}`, poste: 'Vendeur / Vendeuse',
    address: 'Antananarivo', createdAt: at(index, 540), ...(index % 2 ? { cin: `10120${index}` } : { phone: '033 00 000 00' }),
  }));
  const manualInventories: ManualInventory[] = Array.from({ length: Math.max(2, Math.ceil(sales / 5000)) }, (_, index) => ({
    id: index + 1, date: at(index * 7), title: `Inventaire ${index + 1}`, responsible: 'Gérante', reason: 'Fin de mois',
    notes: '', createdAt: at(index * 7, 600),
    items: products.slice(0, 20).map((product, line) => ({
      productName: product.name, theoreticalQuantity: product.currentStock, countedQuantity: product.currentStock - (line % 3),
      observation: line % 3 ? 'Écart' : '',
    })),
  }));
  return {
    products, stockMovements, contacts, sales: saleRows, saleItems, credits, financialTransactions, shifts, config,
    personnel, manualInventories,
  };
}

/** How many records the shop holds in all. */
export function recordCount(records: ShopRecords): number {
  return Object.values(records).reduce((sum, rows) => sum + rows.length, 0);
}

/** The whole text of a backup file as its writer makes it (a small one: the text is one string). */
export function backupFileText(file: unknown): string {
  const decoder = new TextDecoder();
  let text = '';
  for (const piece of backupFilePieces(file)) text += decoder.decode(piece, { stream: true });
  return text + decoder.decode();
}

// A large shop, generated the same way on every run: two years of trade.
import type {
  Contact, Credit, FinancialTransaction, ManualInventory, PersonnelMember, Product, Sale, SaleItem, Shift,
  ShopConfig, StockMovement,
} from '../../../ui/store/types';
import type { TableName } from '../../../ui/store/db';
import { DAY_MS, integers, picker, PRODUCT_NUANCES, PRODUCT_WORDS, random } from '../common/fixtures';

export const SIZES = { products: 2_000, sales: 100_000, saleItems: 250_000, stockMovements: 100_000 } as const;

const START = Date.UTC(2023, 0, 1);
const DAYS = 730;

export type ShopData = { [K in TableName]: object[] };

/** `scale` shrinks the sales, their lines and the movements (1 gives the sizes above). */
export function buildShop(scale = 1): ShopData {
  const saleCount = Math.round(SIZES.sales * scale);
  const movementCount = Math.round(SIZES.stockMovements * scale);
  const next = random(20240531);
  const pick = picker(next);
  const int = integers(next);
  const dayDate = (day: number, minutes = 0) => new Date(START + day * DAY_MS + minutes * 60_000);

  const products: Product[] = [];
  for (let id = 1; id <= SIZES.products; id += 1) {
    const buyPrice = int(5, 400) * 100;
    products.push({
      id, name: `${pick(PRODUCT_WORDS)} ${pick(PRODUCT_NUANCES)} ${id}`, buyPrice, sellPrice: Math.round(buyPrice * 1.35),
      currentStock: int(0, 300), unit: pick(['PIÈCE', 'SACHET', 'PIÈCE'] as const),
      entryDate: dayDate(int(0, 30)), lastUpdated: dayDate(int(30, DAYS - 1)),
    });
  }
  const contacts: Contact[] = [];
  for (let id = 1; id <= 400; id += 1) {
    contacts.push({
      id, name: `Contact ${id}`, type: id <= 300 ? 'CLIENT' : 'FOURNISSEUR',
      phone: `034 ${int(10, 99)} ${int(100, 999)} ${int(10, 99)}`, address: `Lot ${id} Antananarivo`, balance: 0,
    });
  }
  const shifts: Shift[] = [];
  for (let day = 0; day < DAYS; day += 1) {
    const open = day === DAYS - 1;
    shifts.push({
      id: day + 1, openDate: dayDate(day, 8 * 60), openBalance: 50_000, status: open ? 'OUVERT' : 'FERME',
      ...(open ? {} : { closeDate: dayDate(day, 18 * 60), closeBalance: 0 }),
    });
  }
  const sales: Sale[] = [];
  const saleItems: SaleItem[] = [];
  const financialTransactions: FinancialTransaction[] = [];
  const credits: Credit[] = [];
  for (let id = 1; id <= saleCount; id += 1) {
    const day = Math.floor(((id - 1) * DAYS) / saleCount);
    const date = dayDate(day, 8 * 60 + int(0, 600));
    const lineCount = id % 2 === 0 ? 3 : 2; // 250,000 lines over 100,000 sales
    let totalAmount = 0;
    let totalProfit = 0;
    for (let line = 0; line < lineCount; line += 1) {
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
    const customerId = isCredit || id % 5 === 0 ? int(1, 300) : undefined;
    sales.push({
      id, date, totalAmount, totalProfit, isSpecialCustomerProfit: false,
      paymentMethod: mobile ? 'MOBILE_MONEY' : 'ESPECE', isCredit, shiftId: day + 1,
      ...(customerId ? { customerId } : { walkInCustomerName: 'Client de passage' }),
      ...(mobile ? { paymentRef: `MP${id}` } : {}),
    });
    if (isCredit) {
      credits.push({
        id: credits.length + 1, contactId: customerId!, type: 'CREDIT_CLIENT', amount: totalAmount,
        originalAmount: totalAmount, date, status: 'PENDING', description: `Vente à dette #${id}`,
      });
    } else {
      financialTransactions.push({
        id: financialTransactions.length + 1, date, type: 'RECETTE', amount: totalAmount, category: 'VENTE',
        description: `Vente #${id}`, referenceId: id, referenceType: 'SALE', shiftId: day + 1,
      });
    }
  }
  const stockMovements: StockMovement[] = [];
  for (let id = 1; id <= movementCount; id += 1) {
    const product = products[int(0, products.length - 1)];
    const previousStock = int(0, 300);
    const quantityAdded = int(1, 50);
    const inward = id % 3 !== 0;
    stockMovements.push({
      id, productId: product.id!, date: dayDate(int(0, DAYS - 1)), quantityAdded, type: inward ? 'IN' : 'OUT',
      previousStock, newStock: inward ? previousStock + quantityAdded : Math.max(0, previousStock - quantityAdded),
      costPriceAtTime: product.buyPrice, ...(inward ? { sellPriceAtTime: product.sellPrice } : {}),
      comment: inward ? `Réapprovisionnement de ${quantityAdded}` : `Vente #${int(1, saleCount)}`,
    });
  }
  const config: ShopConfig[] = [{
    id: 1, shopName: 'Beauté Analamanga', shopAddress: 'Lot II A 12 Analakely', shopPhone: '034 00 000 00',
    shopNIF: '4000000000', shopSTAT: '47711 11 2020 0 00000', tvaPercentage: 20, currency: 'Ar', logo: '',
  }];
  const personnel: PersonnelMember[] = Array.from({ length: 12 }, (_, index) => ({
    id: index + 1, firstName: `Prénom ${index}`, lastName: `Nom ${index}`, poste: 'Vendeuse', address: 'Antananarivo',
    createdAt: dayDate(index),
  }));
  const manualInventories: ManualInventory[] = Array.from({ length: 40 }, (_, index) => ({
    id: index + 1, date: dayDate(index * 18), title: `Inventaire ${index + 1}`, responsible: 'Gérante', reason: '',
    notes: '', createdAt: dayDate(index * 18, 600),
    items: products.slice(index * 50, index * 50 + 50).map((product) => ({
      productName: product.name, theoreticalQuantity: product.currentStock, countedQuantity: product.currentStock,
      observation: '',
    })),
  }));
  return {
    products, stockMovements, contacts, sales, saleItems, credits, financialTransactions, shifts, config,
    personnel, manualInventories,
  };
}

// A large shop, generated the same way on every run from its seed: 1,000 products, 100,000 sales
// with 250,000 lines over the five years before the moment of the run (about 55 a day, so today
// has its own), 100,000 stock movements and 10,000 debts.
import type { Credit, Product, Sale, SaleItem, StockMovement } from '../../../ui/store/types';
import { DAY_MS, integers, picker, PRODUCT_NUANCES, PRODUCT_WORDS, random } from '../common/fixtures';

export const SIZES = { products: 1_000, sales: 100_000, saleItems: 250_000, stockMovements: 100_000, credits: 10_000 } as const;
const SPAN_MS = 5 * 365 * DAY_MS;

export interface Shop {
  products: (Product & { id: number })[];
  sales: (Sale & { id: number })[];
  saleItems: SaleItem[];
  stockMovements: (StockMovement & { id: number })[];
  credits: (Credit & { id: number })[];
}

export function buildShop(now: number): Shop {
  const next = random(20261214);
  const int = integers(next);
  const pick = picker(next);
  const start = now - SPAN_MS;
  const at = (i: number, count: number) => new Date(start + Math.floor(((i + next()) * SPAN_MS) / count));

  const products: Shop['products'] = [];
  for (let id = 1; id <= SIZES.products; id += 1) {
    const buyPrice = int(5, 400) * 100;
    products.push({
      id, name: `${pick(PRODUCT_WORDS)} ${pick(PRODUCT_NUANCES)} ${id}`, buyPrice, sellPrice: Math.round(buyPrice * 1.35),
      currentStock: int(0, 30) < 3 ? int(0, 5) : int(6, 300), unit: 'PIÈCE', entryDate: new Date(start), lastUpdated: new Date(start),
    });
  }

  const sales: Shop['sales'] = [];
  const saleItems: SaleItem[] = [];
  for (let id = 1; id <= SIZES.sales; id += 1) {
    const lines = saleItems.length + 3 <= (id * SIZES.saleItems) / SIZES.sales ? 3 : 2;
    let totalAmount = 0;
    let totalProfit = 0;
    for (let l = 0; l < lines && saleItems.length < SIZES.saleItems; l += 1) {
      const product = products[int(0, products.length - 1)];
      const quantity = int(1, 4);
      saleItems.push({
        saleId: id, productId: product.id, quantity, priceAtSale: product.sellPrice, costAtSale: product.buyPrice,
        profitAtSale: (product.sellPrice - product.buyPrice) * quantity,
      });
      totalAmount += product.sellPrice * quantity;
      totalProfit += (product.sellPrice - product.buyPrice) * quantity;
    }
    const isCredit = next() < 0.1;
    sales.push({
      id, date: at(id - 1, SIZES.sales), totalAmount, totalProfit, isSpecialCustomerProfit: false,
      paymentMethod: next() < 0.7 ? 'ESPECE' : 'MOBILE_MONEY', isCredit, shiftId: 1 + Math.floor(id / 60),
    });
  }

  const stockMovements: Shop['stockMovements'] = [];
  for (let id = 1; id <= SIZES.stockMovements; id += 1) {
    const product = products[int(0, products.length - 1)];
    const quantity = int(1, 20);
    const previousStock = int(0, 300);
    const kind = next();
    const type = kind < 0.3 ? 'IN' : kind < 0.95 ? 'OUT' : 'ADJUST';
    stockMovements.push({
      id, productId: product.id, date: at(id - 1, SIZES.stockMovements), quantityAdded: quantity, type, previousStock,
      newStock: type === 'IN' ? previousStock + quantity : Math.max(0, previousStock - quantity),
      costPriceAtTime: product.buyPrice, comment: type === 'OUT' ? `Vente #${int(1, SIZES.sales)}` : 'Entrée',
    });
  }

  const credits: Shop['credits'] = [];
  for (let id = 1; id <= SIZES.credits; id += 1) {
    const amount = int(10, 500) * 100;
    const paid = next() < 0.5 ? 0 : next() < 0.5 ? amount : int(1, amount / 100 - 1) * 100;
    credits.push({
      id, contactId: int(1, 300), type: next() < 0.8 ? 'CREDIT_CLIENT' : 'CREDIT_FOURNISSEUR', amount: amount - paid,
      originalAmount: amount, ...(paid > 0 ? { remainingAmount: amount - paid } : {}), date: at(id - 1, SIZES.credits),
      status: paid === 0 ? 'PENDING' : paid === amount ? 'PAID' : 'PARTIAL', description: '',
    });
  }
  return { products, sales, saleItems, stockMovements, credits };
}

// A large catalogue, generated the same way on every run: 5,000 products and 50,000 movements
// (every product's first entry, then restocks, sale lines and corrections over two years).
import type { Product, StockMovement } from '../../../ui/store/types';
import { DAY_MS, integers, picker, PRODUCT_NUANCES, PRODUCT_WORDS, random } from '../common/fixtures';

export const SIZES = { products: 5_000, stockMovements: 50_000 } as const;

const START = Date.UTC(2024, 0, 1);
const DAYS = 730;
const LABELS = ['Flacon', 'Tube', 'Pot', 'Boîte', 'Ampoule'];

export function buildCatalogue(): { products: Product[]; stockMovements: StockMovement[] } {
  const next = random(20260523);
  const int = integers(next);
  const pick = picker(next);
  const day = (n: number) => new Date(START + n * DAY_MS);

  const products: Product[] = [];
  const stockMovements: StockMovement[] = [];
  for (let id = 1; id <= SIZES.products; id += 1) {
    const buyPrice = int(5, 400) * 100;
    const entryDay = int(0, 200);
    const currentStock = int(0, 60) < 6 ? int(0, 5) : int(6, 300);
    const unitPick = next();
    const product: Product = {
      id, name: `${pick(PRODUCT_WORDS)} ${pick(PRODUCT_NUANCES)} ${id}`, buyPrice, sellPrice: Math.round(buyPrice * 1.35),
      currentStock, unit: unitPick < 0.6 ? 'PIÈCE' : unitPick < 0.8 ? 'SACHET' : 'autre',
      entryDate: day(entryDay), lastUpdated: day(int(entryDay, DAYS)),
    };
    if (product.unit === 'autre') product.otherUnit = pick(LABELS);
    products.push(product);
    stockMovements.push({
      productId: id, date: day(entryDay), quantityAdded: currentStock, type: 'IN', previousStock: 0,
      newStock: currentStock, costPriceAtTime: buyPrice, sellPriceAtTime: product.sellPrice,
      comment: `Création nouveau produit cosmétique avec quantité initiale (${product.otherUnit ?? product.unit})`,
    });
  }
  while (stockMovements.length < SIZES.stockMovements) {
    const product = products[int(0, products.length - 1)];
    const kind = next();
    const quantity = int(1, 20);
    const previousStock = int(0, 300);
    const base = { productId: product.id!, quantityAdded: quantity, previousStock, costPriceAtTime: product.buyPrice };
    if (kind < 0.4) {
      stockMovements.push({
        ...base, type: 'IN', date: day(int(0, DAYS)), newStock: previousStock + quantity,
        sellPriceAtTime: product.sellPrice, comment: `Nouvelle entrée du produit cosmétique existant — ${quantity} ${product.unit}`,
      });
    } else if (kind < 0.9) {
      stockMovements.push({
        ...base, type: 'OUT', date: new Date(START + int(0, DAYS * 24 * 60) * 60_000),
        newStock: previousStock - quantity, comment: `Vente #${int(1, 100_000)}`,
      });
    } else {
      stockMovements.push({
        ...base, type: 'ADJUST', date: day(int(0, DAYS)), newStock: Math.max(0, previousStock - quantity),
        sellPriceAtTime: product.sellPrice, comment: `Ajustement stock réel depuis Produits cosmétiques — sortie/correction -${quantity}`,
      });
    }
  }
  return { products, stockMovements };
}

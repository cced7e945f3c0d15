// Every change of a product's stock goes through this module, so that each one leaves exactly one
// movement written in the same transaction as the change: entries, restocks, corrections and the
// sale posting's "OUT" lines and returned lines alike.
import {
  formatPlainNumber,
  writeTransaction,
  type Product,
  type ShopDatabase,
  type StockMovement,
  type StockMovementType,
  type TableName,
} from '../store';

/** The tables that a stock change writes; a sale's own transaction must cover them too. */
export const STOCK_TABLES: readonly TableName[] = ['products', 'stockMovements'];

/** One change of a product's stock, as its movement records it. */
export interface StockChange {
  productId: number;
  type: StockMovementType;
  /** Business date: the picked day (00:00 UTC) of an entry or correction, the posting moment of a sale. */
  date: Date;
  /** Size of the change, written as `quantityAdded`; a sign given here is dropped. */
  quantity: number;
  previousStock: number;
  newStock: number;
  costPriceAtTime: number;
  /** Absent on the movements that a sale writes. */
  sellPriceAtTime?: number;
  comment: string;
}

/** Product fields written together with a stock change; a field given as undefined is removed. */
export type ProductChanges = Partial<Omit<Product, 'id' | 'currentStock'>>;

/** `currentStock` as a number: 0 when absent or not a number. */
export function stockOf(product: Pick<Product, 'currentStock'>): number {
  const stock = product.currentStock as unknown;
  return typeof stock === 'number' && !Number.isNaN(stock) ? stock : 0;
}

/** The movement record of a change. */
export function buildStockMovement(change: StockChange): StockMovement {
  const movement: StockMovement = {
    productId: change.productId,
    date: change.date,
    quantityAdded: Math.abs(change.quantity),
    type: change.type,
    previousStock: change.previousStock,
    newStock: change.newStock,
    costPriceAtTime: change.costPriceAtTime,
    comment: change.comment,
  };
  if (change.sellPriceAtTime !== undefined) movement.sellPriceAtTime = change.sellPriceAtTime;
  return movement;
}

/**
 * Writes the product's new stock (with `productChanges`) and the change's movement in one
 * transaction over products and stock movements; inside a caller's transaction that covers both
 * tables it joins that one. Returns the movement's id.
 */
export function applyStockChange(
  database: ShopDatabase,
  change: StockChange,
  productChanges: ProductChanges = {},
): Promise<number> {
  return writeTransaction(
    STOCK_TABLES,
    async () => {
      await database.products.update(change.productId, { ...productChanges, currentStock: change.newStock });
      return database.stockMovements.add(buildStockMovement(change)) as Promise<number>;
    },
    database,
  );
}

/**
 * Writes a movement that changes no stock: only the reconstituted initial stock, which records
 * what a product held before its first recorded entry. Run it inside the correction's transaction.
 */
export function recordMovementOnly(database: ShopDatabase, change: StockChange): Promise<number> {
  return database.stockMovements.add(buildStockMovement(change)) as Promise<number>;
}

/**
 * Adds a new product and its first "IN" movement (0 → its stock) in one transaction, so that no
 * product is ever left with stock that no movement accounts for. Returns the product's id.
 */
export function createProductWithFirstMovement(
  database: ShopDatabase,
  product: Omit<Product, 'id'>,
  comment: string,
  sellPriceAtTime: number = product.sellPrice,
): Promise<number> {
  return writeTransaction(
    STOCK_TABLES,
    async () => {
      const productId = (await database.products.add(product as Product)) as number;
      await database.stockMovements.add(
        buildStockMovement({
          productId,
          type: 'IN',
          date: product.entryDate,
          quantity: product.currentStock,
          previousStock: 0,
          newStock: product.currentStock,
          costPriceAtTime: product.buyPrice,
          sellPriceAtTime,
          comment,
        }),
      );
      return productId;
    },
    database,
  );
}

// Comments naming the cause of each movement of the products screen.

export function creationComment(unitText: string): string {
  return `Création nouveau produit cosmétique avec quantité initiale (${unitText})`;
}

export function restockComment(quantity: number, unitText: string): string {
  return `Nouvelle entrée du produit cosmétique existant — ${formatPlainNumber(quantity)} ${unitText}`;
}

export function upwardCorrectionComment(change: number, unitText: string): string {
  return `Nouvelle entrée depuis modification produit cosmétique — +${formatPlainNumber(change)} ${unitText} à la date choisie`;
}

/** `change` is negative and keeps its minus sign in the text. */
export function downwardCorrectionComment(change: number): string {
  return `Ajustement stock réel depuis Produits cosmétiques — sortie/correction ${formatPlainNumber(change)}`;
}

export function reconstitutionComment(oldStock: number, unitText: string): string {
  return `Ancien stock initial reconstitué avant nouvelle entrée — ${formatPlainNumber(oldStock)} ${unitText}`;
}

// Builders of the changes of the products screen.

export interface PricedChangeInput {
  productId: number;
  date: Date;
  buyPrice: number;
  sellPrice: number;
  unitText: string;
}

/** Restock of an existing product by an entry: "IN" from the stock it had to that stock + quantity. */
export function restockChange(input: PricedChangeInput & { previousStock: number; quantity: number }): StockChange {
  return {
    productId: input.productId,
    type: 'IN',
    date: input.date,
    quantity: input.quantity,
    previousStock: input.previousStock,
    newStock: input.previousStock + input.quantity,
    costPriceAtTime: input.buyPrice,
    sellPriceAtTime: input.sellPrice,
    comment: restockComment(input.quantity, input.unitText),
  };
}

/** Correction to a real stock: "IN" when it rises, "ADJUST" when it falls (change = new − old). */
export function correctionChange(input: PricedChangeInput & { oldStock: number; newTotal: number }): StockChange {
  const change = input.newTotal - input.oldStock;
  return {
    productId: input.productId,
    type: change > 0 ? 'IN' : 'ADJUST',
    date: input.date,
    quantity: change,
    previousStock: input.oldStock,
    newStock: input.newTotal,
    costPriceAtTime: input.buyPrice,
    sellPriceAtTime: input.sellPrice,
    comment: change > 0 ? upwardCorrectionComment(change, input.unitText) : downwardCorrectionComment(change),
  };
}

/**
 * The stock that a product held before its first recorded entry, as an "IN" from 0, dated at its
 * entry date (else its last change, else now) with the prices it had.
 */
export function reconstitutionChange(
  product: Pick<Product, 'entryDate' | 'lastUpdated' | 'buyPrice' | 'sellPrice'> & { id: number },
  oldStock: number,
  unitText: string,
  now: Date,
): StockChange {
  return {
    productId: product.id,
    type: 'IN',
    date: product.entryDate ?? product.lastUpdated ?? now,
    quantity: oldStock,
    previousStock: 0,
    newStock: oldStock,
    costPriceAtTime: product.buyPrice,
    sellPriceAtTime: product.sellPrice,
    comment: reconstitutionComment(oldStock, unitText),
  };
}

// The sale posting's side.

/** One sale line's change of stock: "OUT" takes it from stock, "ADJUST" gives a returned line back. */
export interface SaleStockLine {
  productId: number;
  type: 'OUT' | 'ADJUST';
  quantity: number;
  /** The unit cost the movement carries, from the product as it stands then. */
  cost: (product: Product) => number;
  comment: string;
}

/**
 * The stock changes of a sale's lines, in line order, each with its movement without sale price,
 * inside the sale's transaction (which must cover products and stock movements); `now`, the
 * posting moment, dates the movements and becomes the products' `lastUpdated`. Every product is
 * read once and written once with its final stock: a later line sees what the earlier ones left,
 * as it would reading the product again, for a few store requests instead of four per line. A
 * line whose product no longer exists changes nothing. An "OUT" that finds less stock than its
 * quantity fails the whole posting with `shortOfStock`'s text before anything of these lines is
 * written.
 */
export async function applySaleStockLines(
  database: ShopDatabase,
  lines: readonly SaleStockLine[],
  now: Date,
  shortOfStock: (name: string, stock: number) => string,
): Promise<void> {
  // Joins the caller's transaction; alone, the reads and the writes are still never split.
  return writeTransaction(STOCK_TABLES, () => writeSaleStockLines(database, lines, now, shortOfStock), database);
}

async function writeSaleStockLines(
  database: ShopDatabase,
  lines: readonly SaleStockLine[],
  now: Date,
  shortOfStock: (name: string, stock: number) => string,
): Promise<void> {
  const productIds = [...new Set(lines.map((line) => line.productId))];
  const stored = await database.products.bulkGet(productIds);
  const products = new Map<number, Product & { id: number }>();
  stored.forEach((product, index) => {
    if (product) products.set(productIds[index], { ...product, id: productIds[index] });
  });
  const movements: StockMovement[] = [];
  for (const line of lines) {
    const product = products.get(line.productId);
    if (!product) continue;
    const previousStock = stockOf(product);
    if (line.type === 'OUT' && previousStock < line.quantity) throw new Error(shortOfStock(product.name, previousStock));
    const newStock = line.type === 'OUT' ? previousStock - line.quantity : previousStock + line.quantity;
    movements.push(
      buildStockMovement({
        productId: product.id,
        type: line.type,
        date: now,
        quantity: line.quantity,
        previousStock,
        newStock,
        costPriceAtTime: line.cost(product),
        comment: line.comment,
      }),
    );
    product.currentStock = newStock;
    product.lastUpdated = now;
  }
  if (movements.length === 0) return;
  const changed = new Set(movements.map((movement) => movement.productId));
  await database.products.bulkPut([...products.values()].filter((product) => changed.has(product.id)));
  await database.stockMovements.bulkAdd(movements);
}

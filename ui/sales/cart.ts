// The invoice being prepared: its lines, the four cart operations with their stock bounds, and
// the figures that the side panel shows and that posting stores. Plain functions over an
// immutable list; nothing here touches the database.
import { formatPlainNumber, type Product, type ShopConfig } from '../store';

export interface CartLine {
  /** Unique within the cart: product id, a time stamp (or the stored line's id) and random digits. */
  rowId: string;
  productId: number;
  /** The product's name when the line was made. */
  name: string;
  /** Whole units, at least 1. */
  quantity: number;
  /** Unit sale price when the line was made. */
  price: number;
  /** Unit purchase price when the line was made. */
  cost: number;
  /** The line's stock bound (for a line of an edited sale, what the edit gives back included). */
  stock: number;
}

export type Cart = readonly CartLine[];

/** What a cart operation leaves: the new cart, and the refusal to show when it changed nothing. */
export interface CartChange {
  cart: Cart;
  refusal?: string;
}

/** A product as the grid offers it. */
export type CartProduct = Pick<Product, 'name' | 'sellPrice' | 'buyPrice' | 'currentStock'> & { id: number };

function randomDigits(): string {
  return Math.random().toString(36).slice(2, 10);
}

/** The key of a new line; `middle` is the epoch milliseconds, or the stored line's id on an edit. */
export function cartRowId(productId: number, middle: number = Date.now()): string {
  return `${productId}-${middle}-${randomDigits()}`;
}

/** The sum of the quantities of all the product's lines. */
export function cartQuantityOf(cart: Cart, productId: number): number {
  let quantity = 0;
  for (const line of cart) if (line.productId === productId) quantity += line.quantity;
  return quantity;
}

export function stockRefusal(name: string, stock: number): string {
  return `Stock insuffisant pour ${name}. Stock disponible: ${formatPlainNumber(stock)}`;
}

/** A tile click: a new line of 1, unless the cart already holds the product's live stock. */
export function addToCart(cart: Cart, product: CartProduct): CartChange {
  if (cartQuantityOf(cart, product.id) >= product.currentStock) {
    return { cart, refusal: stockRefusal(product.name, product.currentStock) };
  }
  const line: CartLine = {
    rowId: cartRowId(product.id),
    productId: product.id,
    name: product.name,
    quantity: 1,
    price: product.sellPrice,
    cost: product.buyPrice,
    stock: product.currentStock,
  };
  return { cart: [...cart, line] };
}

/** Whether "+" may add a unit: the product's cart quantity is still below the line's bound. */
export function canIncrease(cart: Cart, line: CartLine): boolean {
  return cartQuantityOf(cart, line.productId) < line.stock;
}

export function increaseCartLine(cart: Cart, rowId: string): CartChange {
  const line = cart.find((candidate) => candidate.rowId === rowId);
  if (!line) return { cart };
  if (!canIncrease(cart, line)) return { cart, refusal: stockRefusal(line.name, line.stock) };
  return { cart: cart.map((candidate) => (candidate === line ? { ...line, quantity: line.quantity + 1 } : candidate)) };
}

/** −1, or the line's removal at 1 or less. */
export function decreaseCartLine(cart: Cart, rowId: string): Cart {
  const line = cart.find((candidate) => candidate.rowId === rowId);
  if (!line) return cart;
  if (line.quantity <= 1) return cart.filter((candidate) => candidate !== line);
  return cart.map((candidate) => (candidate === line ? { ...line, quantity: line.quantity - 1 } : candidate));
}

export function removeCartLine(cart: Cart, rowId: string): Cart {
  return cart.filter((line) => line.rowId !== rowId);
}

/**
 * The VAT rate of the first configuration record: its `tvaPercentage` as a number when that is a
 * positive finite number, else 0 (no record, no field, an empty or unreadable value, 0 or less).
 */
export function vatRateOf(config: Pick<ShopConfig, 'tvaPercentage'> | undefined): number {
  const value = config?.tvaPercentage as unknown;
  const rate =
    typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(rate) && rate > 0 ? rate : 0;
}

export interface CartTotals {
  /** Before VAT. */
  subtotal: number;
  vat: number;
  /** VAT included: the sale's `totalAmount`, and the amount of its income entry or debt. */
  total: number;
  /** Without VAT; may be negative. */
  profit: number;
  articles: number;
}

/** The cart's figures, never rounded. */
export function cartTotals(cart: Cart, vatRate: number): CartTotals {
  let subtotal = 0;
  let profit = 0;
  let articles = 0;
  for (const line of cart) {
    subtotal += line.price * line.quantity;
    profit += (line.price - line.cost) * line.quantity;
    articles += line.quantity;
  }
  const vat = vatRate > 0 ? (subtotal * vatRate) / 100 : 0;
  return { subtotal, vat, total: subtotal + vat, profit, articles };
}

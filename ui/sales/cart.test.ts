import { describe, expect, it } from 'vitest';
import {
  addToCart,
  canIncrease,
  cartTotals,
  decreaseCartLine,
  increaseCartLine,
  removeCartLine,
  vatRateOf,
  type Cart,
  type CartLine,
  type CartProduct,
} from './cart';

const product = (fields: Partial<CartProduct> = {}): CartProduct => ({
  id: 1, name: 'Crème', sellPrice: 5000, buyPrice: 3000, currentStock: 3, ...fields,
});

function clicks(count: number, item: CartProduct, cart: Cart = []): { cart: Cart; refusals: string[] } {
  const refusals: string[] = [];
  for (let click = 0; click < count; click += 1) {
    const change = addToCart(cart, item);
    cart = change.cart;
    if (change.refusal) refusals.push(change.refusal);
  }
  return { cart, refusals };
}

describe('the cart', () => {
  it('appends a line of 1 per tile click, never merged, up to the live stock', () => {
    const { cart, refusals } = clicks(4, product());
    expect(cart.map((line) => line.quantity)).toEqual([1, 1, 1]);
    expect(new Set(cart.map((line) => line.rowId)).size).toBe(3);
    expect(cart[0]).toMatchObject({ productId: 1, name: 'Crème', price: 5000, cost: 3000, stock: 3 });
    expect(cart[0].rowId).toMatch(/^1-\d+-[0-9a-z]+$/);
    expect(refusals).toEqual(['Stock insuffisant pour Crème. Stock disponible: 3']);
  });

  it('accepts one click on a stock of 0.5, which posting then refuses', () => {
    const { cart, refusals } = clicks(2, product({ currentStock: 0.5 }));
    expect(cart).toHaveLength(1);
    expect(refusals).toEqual(['Stock insuffisant pour Crème. Stock disponible: 0.5']);
  });

  it('bounds "+" by the line\'s stock over all lines of the product', () => {
    let { cart } = clicks(2, product());
    cart = increaseCartLine(cart, cart[0].rowId).cart;
    expect(cart.map((line) => line.quantity)).toEqual([2, 1]);
    expect(cart.map((line) => canIncrease(cart, line))).toEqual([false, false]);
    expect(increaseCartLine(cart, cart[1].rowId)).toEqual({ cart, refusal: 'Stock insuffisant pour Crème. Stock disponible: 3' });
    expect(increaseCartLine(cart, 'absent')).toEqual({ cart });
  });

  it('lets "+" of an edited sale\'s line go past the live stock that a tile click is held to', () => {
    const edited: CartLine = { rowId: '1-9-x', productId: 1, name: 'Crème', quantity: 3, price: 5000, cost: 3000, stock: 5 };
    expect(addToCart([edited], product()).refusal).toBe('Stock insuffisant pour Crème. Stock disponible: 3');
    expect(increaseCartLine([edited], edited.rowId).cart[0].quantity).toBe(4);
  });

  it('removes a line by "−" at 1 or by its remove button, and lowers it otherwise', () => {
    let { cart } = clicks(2, product());
    cart = increaseCartLine(cart, cart[1].rowId).cart;
    const [first, second] = cart;
    expect(decreaseCartLine(cart, second.rowId).map((line) => line.quantity)).toEqual([1, 1]);
    expect(decreaseCartLine(cart, first.rowId)).toEqual([second]);
    expect(removeCartLine(cart, second.rowId)).toEqual([first]);
    expect(decreaseCartLine(cart, 'absent')).toBe(cart);
  });

  it('keeps the price and cost of the moment the line was made', () => {
    const { cart } = clicks(1, product());
    const { cart: later } = clicks(1, product({ sellPrice: 9000, buyPrice: 8000 }), cart);
    expect(later.map((line) => [line.price, line.cost])).toEqual([[5000, 3000], [9000, 8000]]);
  });
});

describe('the cart figures', () => {
  const lines: Cart = [
    { rowId: 'a', productId: 1, name: 'A', quantity: 2, price: 3000, cost: 2000, stock: 9 },
    { rowId: 'b', productId: 2, name: 'B', quantity: 1, price: 4000, cost: 3000, stock: 9 },
  ];

  it('adds VAT to the subtotal, keeps it out of the profit and never rounds', () => {
    expect(cartTotals(lines, 20)).toEqual({ subtotal: 10000, vat: 2000, total: 12000, profit: 3000, articles: 3 });
    expect(cartTotals([{ ...lines[0], price: 1000.5, quantity: 1 }], 12.5).total).toBe(1125.5625);
    expect(cartTotals([{ ...lines[0], cost: 3500 }], 0).profit).toBe(-1000);
  });

  it.each([
    ['no configuration record', undefined, 0],
    ['no rate', {}, 0],
    ['a rate of 0', { tvaPercentage: 0 }, 0],
    ['a negative rate', { tvaPercentage: -5 }, 0],
    ['an empty text', { tvaPercentage: '' as unknown as number }, 0],
    ['an unreadable text', { tvaPercentage: 'vingt' as unknown as number }, 0],
    ['a rate of 20', { tvaPercentage: 20 }, 20],
    ['a rate with decimals', { tvaPercentage: 17.5 }, 17.5],
  ])('takes the VAT rate from %s', (_, config, rate) => {
    expect(vatRateOf(config)).toBe(rate);
  });
});

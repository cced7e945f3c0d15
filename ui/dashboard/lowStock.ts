import { LOW_STOCK_THRESHOLD, type Product } from '../store';

/** The products at or below the low-stock threshold (negative stocks too), in the list's order. */
export function lowStockProducts<P extends Pick<Product, 'currentStock'>>(products: readonly P[]): P[] {
  return products.filter((product) => product.currentStock <= LOW_STOCK_THRESHOLD);
}

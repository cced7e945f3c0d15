/** The eleven tables of the shop database, in the order the backup writes and restores them. */
export const TABLE_NAMES = [
  'products',
  'stockMovements',
  'contacts',
  'sales',
  'saleItems',
  'credits',
  'financialTransactions',
  'shifts',
  'config',
  'personnel',
  'manualInventories',
] as const;
export type TableName = (typeof TABLE_NAMES)[number];

import Dexie, { type Table, type Transaction } from 'dexie';
import { DB_NAME } from './constants';
import type {
  Contact,
  Credit,
  FinancialTransaction,
  ManualInventory,
  PersonnelMember,
  Product,
  Sale,
  SaleItem,
  Shift,
  ShopConfig,
  StockMovement,
} from './types';
import { CREDIT_STATUSES } from './types';
import { isMissing, isUnset } from './values';
import { attachChangeFeed } from './reads/changeFeed';

import { TABLE_NAMES, type TableName } from './tables';

export { TABLE_NAMES, type TableName };

type Schema = Record<TableName, string>;

// Every version declares all eleven tables so that a database written by any version keeps one
// shape; no table is ever dropped or renamed and no key changes. Indexes that no query uses stay
// declared under the same names for the same reason.
const SCHEMA_V5: Schema = {
  products: '++id, name',
  stockMovements: '++id, productId, date',
  contacts: '++id, name, type',
  sales: '++id, date, customerId, shiftId',
  saleItems: '++id, saleId, productId',
  credits: '++id, contactId, type, status, date',
  financialTransactions: '++id, date, type, shiftId',
  shifts: '++id, status, openDate',
  config: '++id',
  personnel: '++id',
  manualInventories: '++id, date, createdAt',
};
const SCHEMA_V6: Schema = { ...SCHEMA_V5 };
const SCHEMA_V7: Schema = { ...SCHEMA_V6, sales: '++id, date, customerId, shiftId, isSpecialCustomerProfit' };
const SCHEMA_V8: Schema = {
  ...SCHEMA_V7,
  products: '++id, name, entryDate, buyPrice, sellPrice, currentStock',
};
const SCHEMA_V9: Schema = { ...SCHEMA_V8 };

/** The declared schema of each version, oldest first. */
export const SCHEMA_VERSIONS: ReadonlyArray<{ version: number; stores: Readonly<Schema> }> = [
  { version: 5, stores: SCHEMA_V5 },
  { version: 6, stores: SCHEMA_V6 },
  { version: 7, stores: SCHEMA_V7 },
  { version: 8, stores: SCHEMA_V8 },
  { version: 9, stores: SCHEMA_V9 },
];
export const CURRENT_SCHEMA_VERSION = 9;

/** Versions that bring stored records up to date; version 5 is the first and has none. */
export type UpgradeVersion = 6 | 7 | 8 | 9;
export type UpgradeStep = (tx: Transaction) => Promise<unknown>;

// The steps neither clamp nor convert values: only the backup's restore cleans records up.
// Loose records are read as plain maps because older versions may hold anything.
type LooseRecord = Record<string, unknown>;

function copyOrRemove(record: LooseRecord, field: string, value: unknown): void {
  if (value === undefined) delete record[field];
  else record[field] = value;
}

export const UPGRADE_STEPS: Readonly<Record<UpgradeVersion, UpgradeStep>> = {
  6: (tx) =>
    tx.table('credits').toCollection().modify((credit: LooseRecord) => {
      if (isMissing(credit.remainingAmount)) copyOrRemove(credit, 'remainingAmount', credit.amount);
      if (isMissing(credit.originalAmount)) copyOrRemove(credit, 'originalAmount', credit.amount);
      if (isUnset(credit.paymentHistory)) credit.paymentHistory = [];
      if (!(CREDIT_STATUSES as readonly unknown[]).includes(credit.status)) credit.status = 'PENDING';
    }),
  7: (tx) =>
    tx.table('sales').toCollection().modify((sale: LooseRecord) => {
      if (isMissing(sale.isSpecialCustomerProfit)) sale.isSpecialCustomerProfit = false;
    }),
  8: (tx) => {
    const upgradedAt = new Date();
    return tx.table('products').toCollection().modify((product: LooseRecord) => {
      if (isUnset(product.entryDate)) {
        product.entryDate = isUnset(product.lastUpdated) ? upgradedAt : product.lastUpdated;
      }
    });
  },
  9: (tx) => {
    const upgradedAt = new Date();
    return tx.table('manualInventories').toCollection().modify((inventory: LooseRecord) => {
      if (isUnset(inventory.items)) inventory.items = [];
      if (isUnset(inventory.createdAt)) inventory.createdAt = upgradedAt;
    });
  },
};

/**
 * A table keyed by the store-assigned `id`. Records declare `id` optional (absent before the first
 * insertion), so the key type is given as `number` here: `add` then resolves to the new id.
 */
export type StoreTable<T extends { id?: number }> = Table<T, number, T>;

export interface ShopDatabaseOptions {
  /** Database name; the program always uses `DB_NAME`, the benchmark its own. */
  name?: string;
  /** Replaces upgrade steps; only tests use it, to prove that a failing step is undone. */
  upgradeSteps?: Partial<Record<UpgradeVersion, UpgradeStep>>;
  /**
   * When a read-write transaction counts as committed: "strict" waits until the engine has
   * flushed it to disk. Left out, the engine's own default applies.
   */
  durability?: 'default' | 'strict' | 'relaxed';
}

/**
 * The shop's database. It opens by itself on the first read or write; an older stored database is
 * brought to the current version in one upgrade transaction, which is undone whole if a step fails.
 * The store writes version × 10 on disk (schema 9 is 90).
 */
export class ShopDatabase extends Dexie {
  declare products: StoreTable<Product>;
  declare stockMovements: StoreTable<StockMovement>;
  declare contacts: StoreTable<Contact>;
  declare sales: StoreTable<Sale>;
  declare saleItems: StoreTable<SaleItem>;
  declare credits: StoreTable<Credit>;
  declare financialTransactions: StoreTable<FinancialTransaction>;
  declare shifts: StoreTable<Shift>;
  declare config: StoreTable<ShopConfig>;
  declare personnel: StoreTable<PersonnelMember>;
  declare manualInventories: StoreTable<ManualInventory>;

  constructor(options: ShopDatabaseOptions = {}) {
    // The library's shared query cache is off: it shows a single write to live queries before
    // the store has committed it. The screens read through the shared reads instead, which see
    // only committed changes (reads.ts).
    super(options.name ?? DB_NAME, {
      cache: 'disabled',
      ...(options.durability ? { chromeTransactionDurability: options.durability } : {}),
    });
    attachChangeFeed(this);
    const steps: Partial<Record<number, UpgradeStep>> = { ...UPGRADE_STEPS, ...options.upgradeSteps };
    for (const { version, stores } of SCHEMA_VERSIONS) {
      const declared = this.version(version).stores(stores);
      const step = steps[version];
      if (step) declared.upgrade(step);
    }
    // Another page of the program deleting the database (a reset started there) must not take
    // the records from under this page, which would then reopen on an empty database: keep the
    // connection, so that the deletion is reported blocked there. Upgrades keep the default.
    this.on('versionchange', (event: IDBVersionChangeEvent) => (event.newVersion ? undefined : false));
  }
}

/**
 * The one database of the interface. Business functions take it as a defaulted parameter.
 * Its writes commit only once on disk, so a sale confirmed on screen survives a power cut.
 */
export const db = new ShopDatabase({ durability: 'strict' });

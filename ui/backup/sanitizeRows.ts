import { CREDIT_STATUSES } from '../store';
import type { BackupTableName } from './format/constants';
import { clampedNumberOf, isMissing, isPlainRecord, isUnset, keyOf, numberOf, textOf } from './values';

type Row = Record<string, unknown>;

/**
 * Fields that the screens read as numbers or texts, beyond those that the table's own clean-up
 * below converts. A restored file may hold anything in them; what the clean-up stores is always
 * something the screens can add up and write out.
 */
interface FieldKinds {
  /** Every record has them: ids of other records, read by the rule of the ids themselves (0 when missing). */
  references?: readonly string[];
  /** Only some records have them: a present one is read as `references` are. */
  optionalReferences?: readonly string[];
  /** Every record has them: anything but a finite number becomes its number (0 when missing). */
  numbers?: readonly string[];
  /** Only some records have them: a present value that is not a finite number becomes its number. */
  optionalNumbers?: readonly string[];
  /** Every record has them: anything but a text becomes its text ("" when missing). */
  texts?: readonly string[];
  /** Only some records have them: a number or a boolean becomes its text, a list or a record goes. */
  optionalTexts?: readonly string[];
}

const FIELD_KINDS: Readonly<Record<BackupTableName, FieldKinds>> = {
  products: { texts: ['name', 'unit'], optionalTexts: ['otherUnit'] },
  stockMovements: { references: ['productId'], texts: ['type', 'comment'] },
  contacts: { numbers: ['balance'], texts: ['name', 'type'], optionalTexts: ['phone', 'address'] },
  sales: {
    numbers: ['totalAmount', 'totalProfit'],
    references: ['shiftId'],
    optionalReferences: ['customerId'],
    texts: ['paymentMethod'],
    optionalTexts: ['walkInCustomerName', 'walkInCustomerPhone', 'walkInCustomerAddress', 'paymentRef'],
  },
  saleItems: { references: ['saleId', 'productId'], numbers: ['quantity', 'priceAtSale', 'costAtSale', 'profitAtSale'] },
  credits: { references: ['contactId'], texts: ['type', 'description'] },
  financialTransactions: {
    numbers: ['amount'],
    references: ['shiftId'],
    optionalReferences: ['referenceId'],
    texts: ['type', 'category', 'description'],
    optionalTexts: ['referenceType'],
  },
  shifts: { numbers: ['openBalance'], optionalNumbers: ['closeBalance'], texts: ['status'] },
  config: {
    optionalNumbers: ['tvaPercentage'],
    texts: ['shopName', 'shopAddress', 'shopPhone', 'shopNIF', 'shopSTAT', 'currency', 'logo'],
  },
  personnel: { texts: ['firstName', 'lastName', 'poste', 'address'], optionalTexts: ['cin', 'phone'] },
  manualInventories: { texts: ['responsible', 'reason', 'notes'] },
};

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** A reference as the id it names is stored: a number, or a text that no number reads from. */
const referenceOf = (value: unknown) => (typeof value === 'string' ? keyOf(value) : isFiniteNumber(value) ? value : numberOf(value));

function cleanKinds(row: Row, kinds: FieldKinds): void {
  for (const field of kinds.references ?? []) row[field] = referenceOf(row[field]);
  for (const field of kinds.optionalReferences ?? []) {
    if (!isMissing(row[field])) row[field] = referenceOf(row[field]);
  }
  for (const field of kinds.numbers ?? []) {
    if (!isFiniteNumber(row[field])) row[field] = numberOf(row[field]);
  }
  for (const field of kinds.optionalNumbers ?? []) {
    if (!isMissing(row[field]) && !isFiniteNumber(row[field])) row[field] = numberOf(row[field]);
  }
  for (const field of kinds.texts ?? []) {
    if (typeof row[field] !== 'string') row[field] = textOf(row[field]);
  }
  for (const field of kinds.optionalTexts ?? []) {
    const value = row[field];
    if (isMissing(value) || typeof value === 'string') continue;
    if (typeof value === 'number' || typeof value === 'boolean') row[field] = String(value);
    else delete row[field];
  }
}

function cleanProduct(product: Row): void {
  for (const field of ['currentStock', 'buyPrice', 'sellPrice']) product[field] = clampedNumberOf(product[field]);
}

function cleanSale(sale: Row): void {
  if (isMissing(sale.isSpecialCustomerProfit)) sale.isSpecialCustomerProfit = false;
}

function cleanCredit(credit: Row): void {
  const amount = clampedNumberOf(credit.amount);
  credit.amount = amount;
  credit.originalAmount = clampedNumberOf(isMissing(credit.originalAmount) ? amount : credit.originalAmount);
  credit.remainingAmount = clampedNumberOf(isMissing(credit.remainingAmount) ? amount : credit.remainingAmount);
  // The debt screens read every element as a payment: only records can be one.
  credit.paymentHistory = Array.isArray(credit.paymentHistory)
    ? credit.paymentHistory.filter(isPlainRecord).map((payment) => {
        const copy = { ...payment };
        cleanKinds(copy, { numbers: ['amount'] });
        return copy;
      })
    : [];
  if (!(CREDIT_STATUSES as readonly unknown[]).includes(credit.status)) {
    credit.status = credit.remainingAmount === 0 ? 'PAID' : 'PENDING';
  }
}

function cleanInventory(inventory: Row): void {
  const items = Array.isArray(inventory.items) ? inventory.items : [];
  inventory.items = items.filter(isPlainRecord).map((item) => {
    const line: Row = { ...item };
    const name = isUnset(line.productName) ? '' : textOf(line.productName).trim();
    line.productName = name === '' ? 'Produit cosmétique' : name;
    line.theoreticalQuantity = clampedNumberOf(line.theoreticalQuantity);
    line.countedQuantity = clampedNumberOf(line.countedQuantity);
    line.observation = textOf(line.observation);
    return line;
  });
  inventory.title = isUnset(inventory.title) ? 'Inventaire manuel' : textOf(inventory.title);
  if (isUnset(inventory.createdAt)) inventory.createdAt = new Date();
}

function cleanMovement(movement: Row): void {
  movement.quantityAdded = numberOf(movement.quantityAdded);
  for (const field of ['previousStock', 'newStock', 'costPriceAtTime']) movement[field] = clampedNumberOf(movement[field]);
  if (!isMissing(movement.sellPriceAtTime)) movement.sellPriceAtTime = clampedNumberOf(movement.sellPriceAtTime);
}

const TABLE_CLEANUP: Partial<Record<BackupTableName, (row: Row) => void>> = {
  products: cleanProduct,
  sales: cleanSale,
  credits: cleanCredit,
  manualInventories: cleanInventory,
  stockMovements: cleanMovement,
};

/**
 * The revived rows of a table as they will be stored: rows that are not records go; a text `id`
 * that reads as a number no other row has becomes that number; of rows sharing a numeric `id` only the last stays, at its
 * own place; every row is a cleaned copy.
 */
export function sanitizeRows(table: BackupTableName, rows: readonly unknown[]): Row[] {
  const kept: (Row | undefined)[] = [];
  const placeOfId = new Map<number, number>();
  const tableCleanup = TABLE_CLEANUP[table];
  const rowsWithId = new Map<number, number>();
  for (const row of rows) {
    const id = isPlainRecord(row) ? row.id : undefined;
    const number = typeof id === 'string' ? keyOf(id) : id;
    if (typeof number === 'number') rowsWithId.set(number, (rowsWithId.get(number) ?? 0) + 1);
  }
  for (const row of rows) {
    if (!isPlainRecord(row)) continue;
    const copy: Row = { ...row };
    // A text id that reads as a number is the store's own kind of id, and its references follow
    // it; unless another row of the table has that number already, whose record it would replace.
    if (typeof copy.id === 'string') {
      const id = keyOf(copy.id);
      if (typeof id === 'number' && rowsWithId.get(id) === 1) copy.id = id;
    }
    if (typeof copy.id === 'number') {
      const earlier = placeOfId.get(copy.id);
      if (earlier !== undefined) kept[earlier] = undefined;
      placeOfId.set(copy.id, kept.length);
    }
    tableCleanup?.(copy);
    cleanKinds(copy, FIELD_KINDS[table]);
    kept.push(copy);
  }
  return kept.filter((row): row is Row => row !== undefined);
}

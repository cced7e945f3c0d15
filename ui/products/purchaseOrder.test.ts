import { describe, expect, it } from 'vitest';
import { ContactType, ProductUnit, STORE_FAILED } from '../store';
import {
  buildPurchaseOrder,
  chosenProductPrice,
  generationFailureText,
  indexProducts,
  lineNumber,
  newLine,
  orderNumberAt,
  orderTotal,
  purchaseOrderRefusal,
  resolveSupplier,
  type PurchaseOrderForm,
  type PurchaseOrderLine,
} from './purchaseOrder';
import { freshDatabase, productRecord } from './testDatabase';

const products = indexProducts([
  { ...productRecord({ name: 'Crème de jour', buyPrice: 2500 }), id: 1 },
  { ...productRecord({ name: 'Savon', unit: ProductUnit.OTHER, otherUnit: 'Pain' }), id: 2 },
]);

const line = (productId: string, quantity: string, unitPrice = ''): PurchaseOrderLine => ({ id: productId + quantity, productId, quantity, unitPrice });

function form(fields: Partial<PurchaseOrderForm> = {}): PurchaseOrderForm {
  return {
    orderDay: '2026-12-14',
    supplierChoice: 'OTHER',
    supplierName: '  Beauté Import ',
    supplierPhone: ' 034 00 111 22 ',
    supplierAddress: ' Tanjombato ',
    notes: '  Livrer le matin. ',
    lines: [line('1', '3', '2500')],
    ...fields,
  };
}

describe('purchase order lines', () => {
  it('makes a first line and later lines with distinct ids', () => {
    expect(newLine(undefined, 1765700000000)).toStrictEqual({ id: '1765700000000', productId: '', quantity: '1', unitPrice: '' });
    expect(newLine(3, 1765700000000).id).toBe('1765700000000-3');
  });

  it.each([
    ['', 0],
    ['  ', 0],
    ['abc', 0],
    ['2.5', 2.5],
    ['-1', -1],
    ['1e3', 1000],
  ])('reads %j as %d', (text, value) => {
    expect(lineNumber(text)).toBe(value);
  });

  it('totals every line, a price typed before any product included', () => {
    expect(orderTotal([line('1', '3', '2500'), line('', '2', '100'), line('2', '', '50')])).toBe(7700);
  });

  it('prices a chosen product at its buy price, 0 without one, nothing without a product', () => {
    expect(chosenProductPrice(products.get('1'))).toBe('2500');
    expect(chosenProductPrice({ ...productRecord(), buyPrice: undefined as never })).toBe('0');
    expect(chosenProductPrice(undefined)).toBe('');
  });
});

describe('refusals', () => {
  it.each<[string, Partial<PurchaseOrderForm>, string | undefined]>([
    ['no valid line though a supplier is chosen', { lines: [line('1', '0'), line('1', ''), line('2', '-2'), line('', '4'), line('99', '1')] }, 'Veuillez sélectionner au moins un produit cosmétique avec une quantité supérieure à 0.'],
    ['no supplier choice', { supplierChoice: '' }, 'Veuillez sélectionner un fournisseur ou choisir AUTRE.'],
    ['another supplier without a name', { supplierName: '   ' }, 'Veuillez saisir le nom du nouveau fournisseur.'],
    ['a registered supplier without a name', { supplierChoice: '4', supplierName: '' }, undefined],
  ])('%s', (_case, fields, refusal) => {
    expect(purchaseOrderRefusal(form(fields), products)).toBe(refusal);
  });
});

describe('resolveSupplier', () => {
  it('uses the first supplier of the same name whatever the case, leaving it unchanged', async () => {
    const database = freshDatabase();
    await database.contacts.bulkAdd([
      { name: 'Beauté Import', type: ContactType.CUSTOMER, balance: 0 },
      { name: ' beauté import ', type: ContactType.SUPPLIER, phone: '020', balance: -5000 },
      { name: 'BEAUTÉ IMPORT', type: ContactType.SUPPLIER, balance: 0 },
    ]);
    expect(await resolveSupplier(form(), database)).toBe(2);
    expect(await database.contacts.count()).toBe(3);
    expect(await database.contacts.get(2)).toMatchObject({ name: ' beauté import ', phone: '020', balance: -5000 });
  });

  it('adds a new supplier once, trimmed, with a zero balance', async () => {
    const database = freshDatabase();
    const id = await resolveSupplier(form(), database);
    expect(await resolveSupplier(form({ supplierName: 'beauté import' }), database)).toBe(id);
    expect(await database.contacts.toArray()).toStrictEqual([
      { id, name: 'Beauté Import', type: 'FOURNISSEUR', phone: '034 00 111 22', address: 'Tanjombato', balance: 0 },
    ]);
  });
});

describe('buildPurchaseOrder', () => {
  it('numbers the order from the UTC moment and keeps only valid lines, with current names and units', () => {
    const moment = new Date('2026-12-14T08:30:15.999Z');
    const order = buildPurchaseOrder(form({ lines: [line('1', '3', '2500'), line('1', '0', '9'), line('2', '1.5')] }), products, moment);
    expect(order).toStrictEqual({
      orderNumber: 'BC-20261214083015',
      date: new Date('2026-12-14T00:00:00.000Z'),
      supplierName: 'Beauté Import',
      supplierPhone: '034 00 111 22',
      supplierAddress: 'Tanjombato',
      notes: 'Livrer le matin.',
      items: [
        { productName: 'Crème de jour', unit: 'PIÈCE', quantity: 3, unitPrice: 2500 },
        { productName: 'Savon', unit: 'Pain', quantity: 1.5, unitPrice: 0 },
      ],
    });
    expect(orderNumberAt(new Date('2026-12-14T08:30:15.001Z'))).toBe(order.orderNumber);
  });

  it('gives an unnamed supplier "À préciser" and an emptied day an invalid date', () => {
    const order = buildPurchaseOrder(form({ supplierChoice: '4', supplierName: ' ', orderDay: '' }), products, new Date());
    expect(order.supplierName).toBe('À préciser');
    expect(Number.isNaN(order.date.getTime())).toBe(true);
  });
});

it.each<[unknown, string]>([
  [new Error('Disque plein'), 'Disque plein'],
  ['Command add not allowed', 'Impossible de générer le bon de commande.'],
  [new DOMException('Internal error.', 'UnknownError'), `Impossible de générer le bon de commande : ${STORE_FAILED}`],
  [new TypeError("Cannot read properties of undefined (reading 'width')"), 'Impossible de générer le bon de commande.'],
  [new Error(''), 'Impossible de générer le bon de commande.'],
  [undefined, 'Impossible de générer le bon de commande.'],
])('tells a failure %j as %j', (failure, text) => {
  expect(generationFailureText(failure)).toBe(text);
});

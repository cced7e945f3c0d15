import { describe, expect, it } from 'vitest';
import { ContactType } from '../store';
import { loadInvoiceData, UNKNOWN_PRODUCT_NAME } from './invoiceData';
import { addSale, documentsDatabase, shopConfig } from './testing/fixtures';

describe('loadInvoiceData', () => {
  it('gathers the sale, its lines in the order written with today’s product names or the fallback, and the first configuration', async () => {
    const database = documentsDatabase();
    await database.config.bulkAdd([shopConfig({ shopName: 'Première', tvaPercentage: 20 }), shopConfig({ shopName: 'Seconde' })]);
    await addSale(database, { lines: [{ name: 'Autre vente' }] });
    const saleId = await addSale(database, { lines: [{ name: 'Savon' }, { name: null }, { name: 'Crème' }, { name: '' }] });
    await database.products.update(2, { name: 'Savon au karité' });

    const data = await loadInvoiceData(saleId, database);
    expect(data?.invoiceNum).toBe('FAC-000002');
    expect(data?.itemsWithProduct.map((item) => item.productName)).toStrictEqual(['Savon au karité', UNKNOWN_PRODUCT_NAME, 'Crème', UNKNOWN_PRODUCT_NAME]);
    expect(data?.config?.shopName).toBe('Première');
    expect(data?.tvaPercent).toBe(20);
  });

  it('gives none for an unknown sale and empty lines for a sale without any', async () => {
    const database = documentsDatabase();
    const saleId = await addSale(database);
    expect(await loadInvoiceData(saleId + 1, database)).toBeUndefined();
    const data = await loadInvoiceData(saleId, database);
    expect(data?.itemsWithProduct).toStrictEqual([]);
    expect(data?.config).toBeUndefined();
    expect(data?.tvaPercent).toBe(0);
  });

  it.each<[string, number | string | undefined]>([
    ['absent', undefined],
    ['zero', 0],
    ['not a number', Number.NaN],
    ['a text', '20'],
  ])('gives a VAT percent of 0 when the rate is %s', async (_case, rate) => {
    const database = documentsDatabase();
    await database.config.add({ ...shopConfig(), tvaPercentage: rate as number });
    const saleId = await addSale(database);
    expect((await loadInvoiceData(saleId, database))?.tvaPercent).toBe(0);
  });

  it.each([
    ['a registered customer', { customer: { name: 'Rasoa', phone: '032' } }, { name: 'Rasoa', phone: '032', type: ContactType.CUSTOMER }],
    ['only a walk-in telephone', { walkInCustomerPhone: '034 55' }, { walkIn: true, name: 'Client de passage', phone: '034 55', address: '' }],
    ['a walk-in name', { walkInCustomerName: 'Hery' }, { walkIn: true, name: 'Hery', phone: '', address: '' }],
    ['a deleted customer and walk-in fields', { customerId: 77, walkInCustomerAddress: 'Ivato' }, { walkIn: true, name: 'Client de passage', phone: '', address: 'Ivato' }],
    ['a deleted customer alone', { customerId: 77 }, undefined],
    ['no customer at all', {}, undefined],
  ])('customer of a sale with %s', async (_case, sale, expected) => {
    const database = documentsDatabase();
    const saleId = await addSale(database, sale);
    const customer = (await loadInvoiceData(saleId, database))?.invoiceCustomer;
    if (expected === undefined) expect(customer).toBeUndefined();
    else expect(customer).toMatchObject(expected);
  });
});

import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeHost, removeFakeHost, type FakeHost } from '../bridge/fakeHost';
import { INVOICE_FORMAT_STORAGE_KEY } from '../store';
import { clearDefaultInvoiceFormat, getDefaultInvoiceFormat, setDefaultInvoiceFormat } from './invoiceFormat';
import { printInvoice } from './printInvoice';
import { addSale, documentsDatabase } from './testing/fixtures';

beforeEach(() => window.localStorage.clear());

describe('remembered invoice format', () => {
  it.each<[string | null, string]>([
    [null, 'A4'],
    ['THERMAL', 'THERMAL'],
    ['A4', 'A4'],
    ['thermal', 'A4'],
    ['Thermal', 'A4'],
    ['80mm', 'A4'],
  ])('stored %j reads %s', (stored, read) => {
    if (stored !== null) window.localStorage.setItem(INVOICE_FORMAT_STORAGE_KEY, stored);
    expect(getDefaultInvoiceFormat()).toBe(read);
  });

  it('stores the text unchanged under its key and forgets it', () => {
    setDefaultInvoiceFormat('THERMAL');
    expect(window.localStorage.getItem(INVOICE_FORMAT_STORAGE_KEY)).toBe('THERMAL');
    clearDefaultInvoiceFormat();
    expect(window.localStorage.getItem(INVOICE_FORMAT_STORAGE_KEY)).toBeNull();
    expect(getDefaultInvoiceFormat()).toBe('A4');
  });
});

describe('printInvoice', () => {
  let host: FakeHost;
  // The dialog is closed each time: what was proposed tells which document was built.
  beforeEach(() => {
    host = installFakeHost({ 'plugin:dialog|save': () => null });
  });
  afterEach(removeFakeHost);
  const proposedNames = () =>
    host.calls.map((call) => (call.payload as { options: { defaultPath: string } }).options.defaultPath);

  it('prints the asked format, else the one remembered at the moment of the call', async () => {
    const database = documentsDatabase();
    const saleId = await addSale(database, { lines: [{ name: 'Savon' }] });
    setDefaultInvoiceFormat('THERMAL');
    await printInvoice(saleId, 'A4', database);
    await printInvoice(saleId, undefined, database);
    setDefaultInvoiceFormat('A4');
    await printInvoice(saleId, 'THERMAL', database);
    await printInvoice(saleId, undefined, database);
    expect(proposedNames()).toStrictEqual([
      'Facture_FAC-000001_A4.pdf',
      'Facture_FAC-000001_Thermique.pdf',
      'Facture_FAC-000001_Thermique.pdf',
      'Facture_FAC-000001_A4.pdf',
    ]);
  });

  it('does nothing for an id without a sale, in either format', async () => {
    const database = documentsDatabase();
    await expect(printInvoice(5, 'A4', database)).resolves.toBeUndefined();
    await expect(printInvoice(5, 'THERMAL', database)).resolves.toBeUndefined();
    expect(host.calls).toStrictEqual([]);
  });

  it.each(['A4', 'THERMAL'] as const)('rejects when the %s document cannot be built', async (format) => {
    const database = documentsDatabase();
    const saleId = await addSale(database, { lines: [{ name: 'Savon' }] });
    // A damaged line: its quantity cannot be multiplied by a price.
    await database.saleItems.update(1, { quantity: 2n as never });
    await expect(printInvoice(saleId, format, database)).rejects.toThrow(TypeError);
    expect(host.calls).toStrictEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import { CORPUS_BLOCK_ROWS, type Contact, type Sale } from '../store';
import { clientNamesOf, filterHistory, HISTORY_LIMIT, historyCorpus, historyOrder, historySearchTexts, liveClientNames, saleCustomerLabel, salePaymentLabel } from './history';

const sale = (fields: Partial<Sale> = {}): Sale & { id: number } => ({
  id: 1, date: new Date('2026-05-31T10:00:00Z'), totalAmount: 12000, totalProfit: 0, isSpecialCustomerProfit: false,
  paymentMethod: 'ESPECE', isCredit: false, shiftId: 1, ...fields,
});
const clients = clientNamesOf([{ id: 4, name: 'Rasoa', type: 'CLIENT', balance: 0 }]);

describe('the history labels', () => {
  it.each([
    ['a client of the list', { customerId: 4 }, 'Rasoa'],
    ['a client deleted or turned into a supplier', { customerId: 5 }, 'Client enregistré'],
    ['a walk-in customer with a name', { walkInCustomerName: 'Soa' }, 'Soa'],
    ['a walk-in customer without one', { walkInCustomerName: '' }, 'Client de passage'],
  ])('names %s', (_, fields, label) => {
    expect(saleCustomerLabel(sale(fields), clients)).toBe(label);
  });

  it.each([
    [{ isCredit: true, paymentMethod: 'ESPECE' as const }, 'DETTE CLIENT'],
    [{ paymentMethod: 'MOBILE_MONEY' as const }, 'MOBILE MONEY'],
    [{ paymentMethod: 'ESPECE' as const }, 'ESPÈCE'],
  ])('writes the payment of %o as %s', (fields, label) => {
    expect(salePaymentLabel(sale(fields))).toBe(label);
  });
});

describe('the history order', () => {
  it('lists the dated sales newest first, then the undated ones, the higher id first', () => {
    const dated = [sale({ id: 4, date: new Date(Date.UTC(2026, 4, 2)) }), sale({ id: 9, date: new Date(Date.UTC(2026, 4, 1)) })];
    // The date index's reverse: texts before dates, numbers after them.
    const byDate = [sale({ id: 2, date: 'demain' as never }), sale({ id: 7, date: 'bientôt' as never }), ...dated, sale({ id: 5, date: 3 as never })];
    const unindexed = [sale({ id: 1, date: undefined as never }), sale({ id: 8, date: new Date(Number.NaN) })];
    expect(historyOrder(byDate, unindexed).map((row) => row.id)).toEqual([4, 9, 8, 7, 5, 2, 1]);
    expect(historyOrder(dated, [])).toBe(dated);
  });
});

describe('the history search', () => {
  const texts = historySearchTexts(clients);
  const sales = [
    sale({ id: 3, paymentMethod: 'MOBILE_MONEY', paymentRef: 'MP-778' }),
    sale({ id: 2, isCredit: true, customerId: 4, totalAmount: 1234.5 }),
    sale({ id: 1, walkInCustomerName: 'Soa' }),
  ];
  const found = (query: string) => filterHistory(sales, query, texts).map((row) => row.id);

  it.each([
    ['', [3, 2, 1]],
    ['   ', [3, 2, 1]],
    ['mobile', [3]],
    ['mp-778', [3]],
    ['DETTE', [2]],
    ['rasoa', [2]],
    ['1234.5', [2]],
    ['1.235 ar', [2]],
    ['2026-05-31', [3, 2, 1]],
    ['12.000 ar soa', [1]],
    ['money mp-778', [3]],
    ['introuvable', []],
  ])('«%s» finds %j', (query, ids) => {
    expect(found(query)).toEqual(ids);
  });

  it('cuts after the newest matches, narrowing the whole history first', () => {
    const many = Array.from({ length: 200 }, (_, index) => sale({ id: 200 - index, totalAmount: index % 2 ? 500 : 700 }));
    expect(filterHistory(many, '', texts)).toHaveLength(80);
    const matches = filterHistory(many, '700', texts);
    expect(matches).toHaveLength(80);
    expect(matches.every((row) => row.totalAmount === 700)).toBe(true);
    expect(matches[0].id).toBe(200);
  });
});

describe('the history search through the joined texts', () => {
  const contact = (id: number, name: string, balance = 0): Contact => ({ id, name, type: 'CLIENT', balance });
  const many = (count: number, from: number) =>
    Array.from({ length: count }, (_, index) => {
      const id = from - index;
      return sale({
        id, date: new Date(Date.UTC(2026, 4, 31) - index * 600_000), totalAmount: 500 * (id % 40),
        ...(id % 9 === 0 ? { customerId: (id % 4) + 1 } : {}),
        ...(id % 7 === 0 ? { paymentMethod: 'MOBILE_MONEY' as const, paymentRef: `MP${100_000 + id}` } : {}),
      });
    });

  it('finds at each keystroke what testing every sale finds, through new sales and client list changes', () => {
    let sales = many(2 * CORPUS_BLOCK_ROWS + 50, 3 * CORPUS_BLOCK_ROWS);
    let contacts = [contact(1, 'Rasoa'), contact(2, 'Soa'), contact(3, 'Bema')];
    const steps: Array<() => void> = [
      () => undefined,
      () => (sales = [...many(2, 9 * CORPUS_BLOCK_ROWS), ...sales]),
      () => (contacts = contacts.map((client) => (client.id === 1 ? { ...client, balance: 5000 } : client))),
      () => (contacts = contacts.map((client) => (client.id === 2 ? { ...client, name: 'Soanirina' } : client))),
      () => (contacts = contacts.filter((client) => client.id !== 3)),
    ];
    for (const change of steps) {
      change();
      const names = liveClientNames(contacts);
      for (const [word, limit] of [['soanirina', HISTORY_LIMIT], ['mp10012', Infinity], ['client enr', Infinity], ['2026-05-30 ', HISTORY_LIMIT]] as const) {
        for (let end = 1; end <= word.length; end += 1) {
          const needle = word.slice(0, end);
          expect(historyCorpus.find(sales, needle, limit, names)).toEqual(filterHistory(sales, needle, historySearchTexts(names), limit));
        }
      }
    }
  });

  it('keeps the same client names while only balances change', () => {
    const contacts = [contact(1, 'Rasoa'), contact(2, 'Soa')];
    const names = liveClientNames(contacts);
    expect(liveClientNames(contacts.map((client) => ({ ...client, balance: 100 })))).toBe(names);
    expect(liveClientNames([contact(1, 'Rasoa'), contact(2, 'Soanirina')]).get(2)).toBe('Soanirina');
  });
});

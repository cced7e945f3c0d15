import { describe, expect, it } from 'vitest';
import { ContactType, type Contact } from '../store';
import { balanceDisplay, filterContacts } from './contactList';

const { CUSTOMER, SUPPLIER } = ContactType;

describe('balanceDisplay', () => {
  it.each([
    [CUSTOMER, 0, '0 Ar', 'neutral', null],
    [SUPPLIER, 0, '0 Ar', 'neutral', null],
    [CUSTOMER, undefined, '0 Ar', 'neutral', null],
    [CUSTOMER, 2.2737367544323206e-13, '0 Ar', 'neutral', null],
    [CUSTOMER, 15000, '15.000 Ar', 'owed', 'Dû'],
    [CUSTOMER, -2500.5, '2.501 Ar', 'favourable', 'Trop-perçu'],
    [SUPPLIER, 15000, '15.000 Ar', 'favourable', 'Facture'],
    [SUPPLIER, -15000, '15.000 Ar', 'owed', 'Facture'],
  ])('%s with %s shows %s', (type, balance, text, tone, tag) => {
    expect(balanceDisplay({ type, balance: balance as number })).toEqual({ text, tone, tag });
  });
});

describe('filterContacts', () => {
  const contacts: Contact[] = [
    { id: 1, name: 'Jean Rabe', type: CUSTOMER, balance: 0 },
    { id: 2, name: 'Beauté Import', type: SUPPLIER, balance: 0 },
    { id: 3, name: 'JEANNE', type: SUPPLIER, balance: 0 },
    { id: 4, name: 'Rabe', type: CUSTOMER, balance: 0 },
  ];
  const ids = (search: string, filter: Parameters<typeof filterContacts>[2] = 'ALL') =>
    filterContacts(contacts, search, filter).map((contact) => contact.id);

  it.each([
    ['', 'ALL', [1, 2, 3, 4]],
    ['jean', 'ALL', [1, 3]],
    ['jean', CUSTOMER, [1]],
    ['jean', SUPPLIER, [3]],
    ['', SUPPLIER, [2, 3]],
    // Not trimmed: a leading space only finds names that hold a space before «rabe».
    [' rabe', 'ALL', [1]],
    ['rabe ', 'ALL', []],
    ['BEAUTÉ', 'ALL', [2]],
  ] as const)('«%s» with filter %s keeps %j', (search, filter, expected) => {
    expect(ids(search, filter)).toEqual(expected);
  });
});

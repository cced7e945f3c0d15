import { describe, expect, it } from 'vitest';
import { EMPTY_SALE_FIELDS, postedClientId, type SaleFields } from './saleDraft';

describe('postedClientId', () => {
  const listed = (id: number) => id === 1;
  it.each([
    ['a listed client', { clientId: 1 }, 1],
    ['no client', {}, undefined],
    ['the client of a reopened cash sale who left the list', { clientId: 7, editingSaleId: 3 }, 7],
    ['that client once a walk-in customer is named', { clientId: 7, editingSaleId: 3, walkInName: 'Soa' }, undefined],
    ['that client on credit, which needs a listed one', { clientId: 7, editingSaleId: 3, isCredit: true }, undefined],
    ['an unlisted client of a new sale', { clientId: 7 }, undefined],
  ] as [string, Partial<SaleFields>, number | undefined][])('posts %s', (_case, fields, expected) => {
    expect(postedClientId({ ...EMPTY_SALE_FIELDS, ...fields }, listed)).toBe(expected);
  });
});

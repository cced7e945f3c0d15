import { beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { db, type ManualInventory, type Product } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { automaticInventoryRows, matchesAutomaticRow } from './automaticInventory';
import {
  collectCountLines, deleteManualInventory, historySearchTexts, initialManualInventoryForm, lineGap, matchesHistorySearch,
  newCountLine, saveManualInventory, type CountLine, type ManualInventoryForm,
} from './manualInventory';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);
const message = vi.mocked(showMessage);

const product = (id: number, name: string, currentStock: unknown, unit: string, otherUnit?: string) =>
  ({ id, name, currentStock, unit, otherUnit, buyPrice: 0, sellPrice: 0 }) as unknown as Product & { id: number };

describe('automatic inventory rows and search', () => {
  const products = [
    product(1, 'Crème karité', 12, 'PIÈCE'),
    product(2, 'Savon', 0.25, 'autre', 'flacon'),
    product(3, 'Lait 2 en 1', 'beaucoup', 'autre'),
    product(4, 'Gel', 7, 'SACHET'),
    product(5, 'Huile', 3, ''),
  ];
  const built = new Date(2026, 11, 14, 9, 12);
  const rows = automaticInventoryRows(products, built);

  it('stamps every row with the build moment, a stock that is not a number as 0, the unit label', () => {
    expect(rows.map((row) => [row.productName, row.quantity, row.unit])).toEqual([
      ['Crème karité', 12, 'PIÈCE'], ['Savon', 0.25, 'flacon'], ['Lait 2 en 1', 0, 'autre'], ['Gel', 7, 'SACHET'], ['Huile', 3, ''],
    ]);
    expect(new Set(rows.map((row) => row.date))).toEqual(new Set([built]));
  });

  it.each<[string, string[]]>([
    ['  ', ['Crème karité', 'Savon', 'Lait 2 en 1', 'Gel', 'Huile']],
    ['2', ['Crème karité', 'Savon', 'Lait 2 en 1']], // 12, 0.25, and a name
    ['FLACON', ['Savon']],
    ['sachet', ['Gel']],
    [' CRÈME ', ['Crème karité']],
    ['crème 12', []], // a name and a quantity are tested apart
    ['savon flacon', []],
  ])('«%s» finds %j', (query, names) => {
    expect(rows.filter(matchesAutomaticRow(query)).map((row) => row.productName)).toEqual(names);
  });
});

const line = (change: Partial<CountLine>): CountLine => ({ ...newCountLine(), ...change });

describe('counting lines', () => {
  it('keeps the lines that carry a name, a positive quantity or an observation, trimmed, in order', () => {
    expect(
      collectCountLines([
        line({ countedQuantity: 3 }),
        line({ productName: '  Gel  ' }),
        line({}),
        line({ theoreticalQuantity: -2, countedQuantity: -1 }),
        line({ observation: ' cassé ' }),
        line({ theoreticalQuantity: NaN, countedQuantity: 2 }),
      ]),
    ).toEqual([
      { productName: '', theoreticalQuantity: 0, countedQuantity: 3, observation: '' },
      { productName: 'Gel', theoreticalQuantity: 0, countedQuantity: 0, observation: '' },
      { productName: '', theoreticalQuantity: 0, countedQuantity: 0, observation: 'cassé' },
      { productName: '', theoreticalQuantity: 0, countedQuantity: 2, observation: '' },
    ]);
  });

  it.each([[10, 7, -3], [0.1, 0.3, 0.19999999999999998]])('theoretical %d and counted %d give a gap of %d', (theoreticalQuantity, countedQuantity, gap) => {
    expect(lineGap({ theoreticalQuantity, countedQuantity })).toBe(gap);
  });
});

describe('manual inventory history search', () => {
  const record = {
    id: 1,
    date: new Date(Date.UTC(2026, 11, 14)),
    title: 'Fin de mois',
    responsible: 'Rasoa',
    reason: 'Contrôle',
    notes: 'vitrine rangée',
    items: [{ productName: 'Crème karité', theoreticalQuantity: 10, countedQuantity: 7, observation: 'cassé' }],
    createdAt: new Date(),
  } as ManualInventory;
  const texts = historySearchTexts(record);

  it.each<[string, boolean]>([
    ['12/2026', true],
    ['crème karité', true],
    ['karité 7 10 cassé', true], // counted before theoretical
    ['RASOA', true],
    ['contrôle', true],
    ['vitrine', false], // the notes are not searched
    ['fin de mois rasoa', false], // fields are tested apart
    ['', true],
  ])('«%s» %s', (query, found) => {
    expect(matchesHistorySearch(query, texts)).toBe(found);
  });

  it('searches a record without lines through its other fields', () => {
    const bare = historySearchTexts({ ...record, items: undefined } as unknown as ManualInventory);
    expect(matchesHistorySearch('rasoa', bare)).toBe(true);
  });
});

describe('saving and deleting a manual inventory', () => {
  beforeEach(async () => {
    await resetSharedDatabase();
    ask.mockReset().mockResolvedValue(true);
    message.mockReset();
  });

  const form = (change: Partial<ManualInventoryForm>): ManualInventoryForm => ({ ...initialManualInventoryForm(), ...change });

  it('saves the trimmed fields at the picked day 00:00 UTC, the title defaulting', async () => {
    const outcome = await saveManualInventory(
      form({ date: '2026-12-14', title: '   ', responsible: ' Hery ', reason: ' Contrôle ', notes: ' rien ', lines: [line({ productName: 'Gel', countedQuantity: 4 })] }),
    );
    expect(outcome).toBe('saved');
    expect(ask).toHaveBeenCalledWith('Enregistrer cet inventaire manuel ?');
    expect(message).toHaveBeenCalledWith('Inventaire manuel enregistré.');
    const [saved] = await db.manualInventories.toArray();
    expect(saved).toMatchObject({
      date: new Date(Date.UTC(2026, 11, 14)), title: 'Inventaire manuel', responsible: 'Hery', reason: 'Contrôle', notes: 'rien',
      items: [{ productName: 'Gel', theoreticalQuantity: 0, countedQuantity: 4, observation: '' }],
    });
    expect(saved.createdAt).toBeInstanceOf(Date);
  });

  it.each<[string, Partial<ManualInventoryForm>, boolean, string | undefined]>([
    ['every line blank: the message, no question', { lines: [line({}), line({ theoreticalQuantity: -1 })] }, false, 'Ajoutez au moins une ligne produit cosmétique dans l’inventaire manuel.'],
    ['an empty date: neither question nor message', { date: '', lines: [line({ productName: 'Gel' })] }, false, undefined],
  ])('refuses %s', async (_label, change, asked, shown) => {
    expect(await saveManualInventory(form(change))).toBe('refused');
    expect(ask).toHaveBeenCalledTimes(asked ? 1 : 0);
    expect(message.mock.calls.map(([text]) => text)).toEqual(shown ? [shown] : []);
    expect(await db.manualInventories.count()).toBe(0);
  });

  it('writes nothing on No', async () => {
    ask.mockResolvedValue(false);
    expect(await saveManualInventory(form({ lines: [line({ productName: 'Gel' })] }))).toBe('declined');
    expect(await db.manualInventories.count()).toBe(0);
    expect(message).not.toHaveBeenCalled();
  });

  it('deletes only after a yes', async () => {
    const id = await db.manualInventories.add({ ...form({}), date: new Date(), items: [], createdAt: new Date() } as unknown as ManualInventory);
    ask.mockResolvedValueOnce(false);
    await deleteManualInventory(id);
    expect(await db.manualInventories.count()).toBe(1);
    await deleteManualInventory(id);
    expect(ask).toHaveBeenLastCalledWith('Supprimer cet inventaire manuel ?');
    expect(await db.manualInventories.count()).toBe(0);
  });
});

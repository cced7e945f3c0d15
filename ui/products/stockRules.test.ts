import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { ProductUnit, type Product, type ShopDatabase } from '../store';
import { deleteProduct } from './productDeletion';
import { saveProductEdit, type ProductEditValues } from './productEdit';
import { ENTRY_MESSAGES, saveProductEntry, type ProductEntryValues } from './productEntry';
import { freshDatabase, storedProduct } from './testDatabase';

vi.mock('../bridge/messages', () => ({ showMessage: vi.fn(), askConfirmation: vi.fn() }));

let database: ShopDatabase;
beforeEach(() => {
  database = freshDatabase();
  vi.mocked(askConfirmation).mockResolvedValue(true);
});
afterEach(async () => {
  await database.delete();
});

const day = (iso: string) => new Date(`${iso}T00:00:00.000Z`);

function entry(fields: Partial<ProductEntryValues> = {}): ProductEntryValues {
  return {
    entryDay: '2026-05-23',
    name: 'Crème visage',
    unit: ProductUnit.UNIT,
    unitLabel: '',
    quantity: '4',
    buyPrice: '1000',
    sellPrice: '1500',
    ...fields,
  };
}

async function enter(fields: Partial<ProductEntryValues> = {}): Promise<boolean> {
  return saveProductEntry(entry(fields), await database.products.toArray(), database);
}

const movements = () => database.stockMovements.toArray();

describe('saveProductEntry', () => {
  it('creates a new product and its first movement at the same instant', async () => {
    expect(await enter({ name: '  Lait corps ', quantity: '4' })).toBe(true);
    const [product] = await database.products.toArray();
    expect(product).toMatchObject({ name: 'Lait corps', currentStock: 4, buyPrice: 1000, sellPrice: 1500 });
    expect(product.entryDate).toEqual(day('2026-05-23'));
    expect(product.lastUpdated).toEqual(product.entryDate);
    expect(await movements()).toEqual([
      {
        id: 1,
        productId: product.id,
        date: day('2026-05-23'),
        quantityAdded: 4,
        type: 'IN',
        previousStock: 0,
        newStock: 4,
        costPriceAtTime: 1000,
        sellPriceAtTime: 1500,
        comment: 'Création nouveau produit cosmétique avec quantité initiale (PIÈCE)',
      },
    ]);
    expect(showMessage).not.toHaveBeenCalled();
  });

  it.each([
    ['Flacon', 'Flacon', '(Flacon)'],
    ['   ', undefined, '(autre)'],
  ])('a new product in "autre" labelled %j stores %j and comments %j', async (label, otherUnit, ending) => {
    await enter({ unit: ProductUnit.OTHER, unitLabel: label });
    const [product] = await database.products.toArray();
    expect(product.unit).toBe(ProductUnit.OTHER);
    expect(product.otherUnit).toBe(otherUnit);
    expect('otherUnit' in product).toBe(otherUnit !== undefined);
    expect((await movements())[0].comment.endsWith(ending)).toBe(true);
  });

  it('restocks a product named in another letter case without renaming it', async () => {
    const existing = await storedProduct(database, { currentStock: 10, unit: ProductUnit.SACHET });
    expect(await enter({ name: 'crème VISAGE', quantity: '2.5', buyPrice: '1100', sellPrice: '1600' })).toBe(true);
    const products = await database.products.toArray();
    expect(products).toHaveLength(1);
    expect(products[0]).toMatchObject({
      name: 'Crème visage',
      currentStock: 12.5,
      buyPrice: 1100,
      sellPrice: 1600,
      unit: ProductUnit.UNIT, // the chooser's value overwrites SACHET
      entryDate: existing.entryDate,
      lastUpdated: day('2026-05-23'),
    });
    expect(await movements()).toEqual([
      expect.objectContaining({
        productId: existing.id,
        type: 'IN',
        quantityAdded: 2.5,
        previousStock: 10,
        newStock: 12.5,
        costPriceAtTime: 1100,
        sellPriceAtTime: 1600,
        date: day('2026-05-23'),
        comment: 'Nouvelle entrée du produit cosmétique existant — 2.5 PIÈCE',
      }),
    ]);
    expect(showMessage).toHaveBeenCalledWith(
      "Produit cosmétique existant mis à jour. Total stock : 10 + 2.5 = 12.5. L'historique garde cette entrée séparée à la date choisie.",
    );
  });

  it('a restock with a built-in unit removes the custom label, and dates lastUpdated at the entry even if earlier', async () => {
    await storedProduct(database, { unit: ProductUnit.OTHER, otherUnit: 'Flacon', lastUpdated: day('2026-06-01') });
    await enter({ entryDay: '2026-05-02' });
    const [product] = await database.products.toArray();
    expect(product.unit).toBe(ProductUnit.UNIT);
    expect('otherUnit' in product).toBe(false);
    expect(product.lastUpdated).toEqual(day('2026-05-02'));
  });

  it.each([
    ['   ', '4', ENTRY_MESSAGES.nameMissing],
    ['Savon', 'abc', ENTRY_MESSAGES.quantityInvalid],
    ['Savon', '-1', ENTRY_MESSAGES.quantityNotPositive],
    ['Savon', '0', ENTRY_MESSAGES.quantityNotPositive],
  ])('refuses name %j with quantity %j after the confirmation', async (name, quantity, message) => {
    expect(await enter({ name, quantity })).toBe(false);
    expect(askConfirmation).toHaveBeenCalledWith("Confirmer l'enregistrement de ce nouveau produit cosmétique ?");
    expect(showMessage).toHaveBeenCalledWith(message);
    expect(await database.products.count()).toBe(0);
  });

  it('writes nothing when the confirmation is declined or the list has not answered', async () => {
    vi.mocked(askConfirmation).mockResolvedValueOnce(false);
    expect(await enter()).toBe(false);
    expect(await saveProductEntry(entry(), undefined, database)).toBe(false);
    expect(showMessage).toHaveBeenCalledWith(ENTRY_MESSAGES.listLoading);
    expect(await database.products.count()).toBe(0);
  });

  it('leaves no product behind when its first movement cannot be written', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    database.stockMovements.hook('creating', () => {
      throw new Error('disque plein');
    });
    expect(await enter()).toBe(false);
    expect(await database.products.count()).toBe(0);
    expect(await movements()).toEqual([]);
    expect(showMessage).toHaveBeenCalledWith('Enregistrement impossible : disque plein');
    expect(error).toHaveBeenCalledTimes(1);
  });

  it('a failed restock leaves neither the product change nor the movement', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await storedProduct(database, { currentStock: 10 });
    database.stockMovements.hook('creating', () => {
      throw new Error('refus');
    });
    expect(await enter()).toBe(false);
    expect((await database.products.toArray())[0].currentStock).toBe(10);
  });
});

function edit(product: Product, fields: Partial<ProductEditValues> = {}): ProductEditValues {
  return {
    day: '2026-05-30',
    change: '0',
    name: product.name,
    buyPrice: String(product.buyPrice),
    sellPrice: String(product.sellPrice),
    unit: product.unit,
    unitLabel: product.otherUnit ?? '',
    ...fields,
  };
}

async function saveEdit(product: Product & { id: number }, fields: Partial<ProductEditValues>) {
  return saveProductEdit(product, edit(product, fields), await database.products.toArray(), database);
}

describe('saveProductEdit', () => {
  it('a change of 0 updates the product only, "stock inchangé"', async () => {
    const product = await storedProduct(database, { currentStock: 8 });
    const before = Date.now();
    expect(await saveEdit(product, { name: ' Crème nuit ', sellPrice: '2000' })).toEqual({ saved: true });
    expect(askConfirmation).toHaveBeenCalledWith(
      'Confirmer la modification du produit cosmétique "Crème visage" ?\n\nstock inchangé',
    );
    const stored = (await database.products.get(product.id))!;
    expect(stored).toMatchObject({ name: 'Crème nuit', sellPrice: 2000, currentStock: 8, entryDate: product.entryDate });
    expect(stored.lastUpdated.getTime()).toBeGreaterThanOrEqual(before);
    expect(await movements()).toEqual([]);
  });

  it('a change of -8 on 8 writes one ADJUST to 0', async () => {
    const product = await storedProduct(database, { currentStock: 8 });
    await saveEdit(product, { change: '-8' });
    expect(vi.mocked(askConfirmation).mock.calls[0][0]).toContain('Stock réel : 8 → 0 (-8)');
    expect((await database.products.get(product.id))!.currentStock).toBe(0);
    expect(await movements()).toEqual([
      expect.objectContaining({
        type: 'ADJUST',
        quantityAdded: 8,
        previousStock: 8,
        newStock: 0,
        date: day('2026-05-30'),
        comment: 'Ajustement stock réel depuis Produits cosmétiques — sortie/correction -8',
      }),
    ]);
  });

  it.each([
    [{ change: '-9' }, 'Le total ne peut pas être négatif. Vérifiez la quantité saisie.'],
    [{ name: '  ' }, 'Le nom du produit cosmétique est obligatoire.'],
    [{ change: '1e400' }, 'Le nouveau stock / mouvement saisi est invalide.'],
    [{ name: 'SAVON noir' }, 'Un autre produit cosmétique avec ce nom existe déjà.'],
  ])('refuses %j before any confirmation', async (fields, refusal) => {
    await storedProduct(database, { name: 'Savon noir' });
    const product = await storedProduct(database, { currentStock: 8 });
    expect(await saveEdit(product, fields)).toEqual({ saved: false, refusal });
    expect(askConfirmation).not.toHaveBeenCalled();
  });

  it('accepts its own name in another letter case', async () => {
    const product = await storedProduct(database);
    expect(await saveEdit(product, { name: 'CRÈME VISAGE' })).toEqual({ saved: true });
    expect((await database.products.get(product.id))!.name).toBe('CRÈME VISAGE');
  });

  it('raising a stock that no entry accounts for first reconstitutes it', async () => {
    const product = await storedProduct(database, {
      currentStock: 12,
      unit: ProductUnit.SACHET,
      entryDate: day('2026-04-01'),
    });
    await saveEdit(product, { change: '5', buyPrice: '1200', sellPrice: '1800', unit: ProductUnit.UNIT });
    expect(await movements()).toEqual([
      expect.objectContaining({
        type: 'IN',
        date: day('2026-04-01'),
        quantityAdded: 12,
        previousStock: 0,
        newStock: 12,
        costPriceAtTime: 1000,
        sellPriceAtTime: 1500,
        comment: 'Ancien stock initial reconstitué avant nouvelle entrée — 12 SACHET',
      }),
      expect.objectContaining({
        type: 'IN',
        date: day('2026-05-30'),
        quantityAdded: 5,
        previousStock: 12,
        newStock: 17,
        costPriceAtTime: 1200,
        sellPriceAtTime: 1800,
        comment: 'Nouvelle entrée depuis modification produit cosmétique — +5 PIÈCE à la date choisie',
      }),
    ]);
  });

  it.each([
    ['an IN on record', 12, '5', true],
    ['an old stock of 0', 0, '5', false],
    ['a negative change', 12, '-2', false],
  ])('no reconstitution with %s', async (_case, stock, change, withEntry) => {
    const product = await storedProduct(database, { currentStock: stock });
    if (withEntry) await enter();
    vi.mocked(askConfirmation).mockClear();
    const before = (await movements()).length;
    await saveEdit((await database.products.get(product.id)) as Product & { id: number }, { change });
    expect((await movements()).length - before).toBe(1);
  });

  it('computes 0.1 + 0.2 in floating point', async () => {
    const product = await storedProduct(database, { currentStock: 0.1 });
    await database.stockMovements.add({
      productId: product.id, date: day('2026-05-01'), quantityAdded: 0.1, type: 'IN',
      previousStock: 0, newStock: 0.1, costPriceAtTime: 1000, comment: '',
    });
    await saveEdit(product, { change: '0.2' });
    expect(vi.mocked(askConfirmation).mock.calls[0][0]).toContain(
      'Stock réel : 0.1 → 0.30000000000000004 (+0.20000000000000004)',
    );
    expect((await database.products.get(product.id))!.currentStock).toBe(0.30000000000000004);
    expect((await movements())[1]).toMatchObject({ quantityAdded: 0.20000000000000004, newStock: 0.30000000000000004 });
  });

  it('"autre" labelled «sachet» is stored as SACHET without a label', async () => {
    const product = await storedProduct(database, { unit: ProductUnit.OTHER, otherUnit: 'Pot' });
    await saveEdit(product, { unit: ProductUnit.OTHER, unitLabel: 'sachet' });
    const stored = (await database.products.get(product.id))!;
    expect(stored.unit).toBe(ProductUnit.SACHET);
    expect('otherUnit' in stored).toBe(false);
  });

  it('a store failure shows a message and keeps the product as it was', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const product = await storedProduct(database, { currentStock: 8 });
    database.stockMovements.hook('creating', () => {
      throw new Error('refus');
    });
    expect(await saveEdit(product, { change: '-3', name: 'Autre nom' })).toEqual({ saved: false });
    expect(await database.products.get(product.id)).toEqual(product);
    expect(showMessage).toHaveBeenCalledWith('Enregistrement impossible : refus');
    expect(error).toHaveBeenCalledTimes(1);
  });
});

describe('deleteProduct', () => {
  it('removes the product and all its movements, and only those', async () => {
    const kept = await storedProduct(database, { name: 'Savon' });
    const gone = await storedProduct(database, { name: 'Lotion' });
    for (const [productId, type] of [
      [gone.id, 'IN'], [gone.id, 'OUT'], [gone.id, 'ADJUST'], [kept.id, 'OUT'],
    ] as const) {
      await database.stockMovements.add({
        productId, type, date: day('2026-05-01'), quantityAdded: 1, previousStock: 1, newStock: 0,
        costPriceAtTime: 0, comment: '',
      });
    }
    expect(await deleteProduct(gone.id, await database.products.toArray(), database)).toBe(true);
    expect(vi.mocked(askConfirmation).mock.calls[0][0]).toBe(
      'SUPPRESSION DÉFINITIVE DU PRODUIT\n\nProduit cosmétique : Lotion\nStock actuel : 10\n\n' +
        "Ce produit cosmétique sera supprimé de la liste Produits cosmétiques et de la gestion stock en une seule fois. L'historique des ventes déjà enregistrées ne sera pas supprimé.\n\n" +
        'Confirmer la suppression volontaire ?',
    );
    expect((await database.products.toArray()).map((p) => p.name)).toEqual(['Savon']);
    expect((await movements()).map((m) => m.productId)).toEqual([kept.id]);
  });

  it('does nothing when declined or when the row is not in the list', async () => {
    const product = await storedProduct(database);
    vi.mocked(askConfirmation).mockResolvedValueOnce(false);
    expect(await deleteProduct(product.id, [product], database)).toBe(false);
    expect(await deleteProduct(product.id, [], database)).toBe(false);
    expect(await database.products.count()).toBe(1);
  });
});

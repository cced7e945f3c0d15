// The inventory tab: the automatic inventory of the 3,000 products by name and the manual history.
import { automaticInventoryRows, matchesAutomaticRow } from '../../../../../ui/inventory/automaticInventory';
import { compareByField, isIndexKey } from '../../../../../ui/store/reads/indexKeys';
import type { ManualInventory, Product } from '../../../../../ui/store/types';
import type { ScreenBench } from '../bench';
import { bare, byTestId, input } from '../driver';
import { searchKeystrokes, tabSwitches } from '../steps';

const rowsShown = (testId: string) => Number(byTestId(testId)?.getAttribute('data-row-count') ?? -1);

export const inventoryBench: ScreenBench = {
  screen: 'Inventaire',
  tab: 'inventory',
  tables: ['products', 'manualInventories'],
  async run({ tables }) {
    const products = (tables.products as Array<Product & { id: number }>).filter((product) => isIndexKey(product.name)).sort(compareByField('name'));
    const manual = tables.manualInventories as ManualInventory[];
    const { ms, result } = bare(() => automaticInventoryRows(products, new Date()).length);
    const figures = await tabSwitches('Inventaire', 'inventory', () => rowsShown('automatic-inventory-rows') === result && rowsShown('manual-inventory-cards') === manual.length, ms);
    figures.push(...(await searchKeystrokes('Inventaire', {
      measure: 'automatic inventory search',
      field: () => input('Recherche par produit cosmétique ou nombre...'),
      query: 'lotion miel 2',
      expected: (query) => automaticInventoryRows(products, new Date()).filter(matchesAutomaticRow(query)).length,
      shows: (count) => (count === 0 ? rowsShown('automatic-inventory-rows') <= 0 : rowsShown('automatic-inventory-rows') === count),
    })));
    return figures;
  },
};

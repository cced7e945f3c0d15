// The contacts tab: 2,000 clients and suppliers.
import { filterContacts } from '../../../../../ui/contacts/contactList';
import type { Contact } from '../../../../../ui/store';
import type { ScreenBench } from '../bench';
import { bare, input } from '../driver';
import { scrolling, searchKeystrokes, tabSwitches } from '../steps';

// The cards are drawn a grid row at a time: the list counts rows of one to three cards.
const columns = () => (matchMedia('(min-width: 1024px)').matches ? 3 : matchMedia('(min-width: 768px)').matches ? 2 : 1);
const showsCards = (count: number) => {
  const rows = document.querySelector('[data-testid="contact-cards"]')?.getAttribute('data-row-count');
  return count === 0 ? document.body.textContent!.includes('Aucun contact correspondant.') : rows === String(Math.ceil(count / columns()));
};

export const contactsBench: ScreenBench = {
  screen: 'Contacts',
  tab: 'contacts',
  tables: ['contacts'],
  async run({ tables }) {
    const contacts = tables.contacts as Contact[];
    const all = bare(() => filterContacts(contacts, '', 'ALL').length);
    const figures = await tabSwitches('Contacts', 'contacts', () => showsCards(all.result), all.ms);
    figures.push(await scrolling('Contacts', 'contact cards', 'contact-cards'));
    figures.push(...(await searchKeystrokes('Contacts', {
      measure: 'contact search',
      field: () => input('Rechercher par nom...'),
      query: 'client 12',
      expected: (query) => filterContacts(contacts, query, 'ALL').length,
      shows: showsCards,
    })));
    return figures;
  },
};

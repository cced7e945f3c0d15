export { adjustContactBalance } from './balance';
export { saveContact, deleteContact, type ContactForm } from './contactActions';
export { balanceDisplay, filterContacts } from './contactList';
export { ContactsScreen } from './ContactsScreen';

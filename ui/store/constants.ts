/** Name of the shop's database in the web view's record store; the reset deletes it by this name. */
export const DB_NAME = 'DravolinDb';

/** Default shop name on documents, label of the quick-sale tiles, example of the shop-name field. */
export const APP_DISPLAY_NAME = 'VELORANE';

/** Page and title-bar title. */
export const APP_TITLE = 'VELORANE : GESTION PRODUITS COSMÉTIQUES';

/** A product is low on stock when its `currentStock` is at most this (0 and fractions below count). */
export const LOW_STOCK_THRESHOLD = 5;

/** Label of an unregistered customer. */
export const WALK_IN_CUSTOMER_LABEL = 'Client de passage';

/** Journal category of the income entry that a sale paid in cash or by mobile money writes. */
export const SALE_INCOME_CATEGORY = 'VENTE';

/** Journal category of a debt settlement made with accounting impact. */
export const DEBT_SETTLEMENT_CATEGORY = 'CREDIT_REGLEMENT';

/** The only reference type: marks a sale's journal entry, whose `referenceId` is the sale id. */
export const SALE_REFERENCE_TYPE = 'SALE';

/** The only key of the key-value storage: the remembered invoice format. */
export const INVOICE_FORMAT_STORAGE_KEY = 'brivanto-default-invoice-format';

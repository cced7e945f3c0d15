import { useCallback, useMemo, useRef, useState } from 'react';
import { AlertTriangle, Search } from 'lucide-react';
import { showMessage } from '../bridge/messages';
import { clearDefaultInvoiceFormat, getDefaultInvoiceFormat, printInvoice } from '../documents';
import {
  ContactType,
  ShiftStatus,
  useFirstRow,
  useIndexOrder,
  useIndexRange,
  useTableRows,
  useUnindexedRows,
  type Contact,
  type InvoiceFormat,
  type Sale,
  type Shift,
} from '../store';
import { addToCart, cartTotals, decreaseCartLine, increaseCartLine, removeCartLine, vatRateOf, type Cart, type CartProduct } from './cart';
import { CartLines } from './CartLines';
import { historyOrder, liveClientNames, NEWEST_FIRST, SALE_DATES } from './history';
import { canPost, postSale } from './postSale';
import { ProductGrid, productTiles } from './ProductGrid';
import { EMPTY_SALE_FIELDS, postedClientId, type SaleDraft, type SaleFields } from './saleDraft';
import { loadSaleForEdit } from './saleEdit';
import { SaleHistory } from './SaleHistory';
import { CustomerChoice, InvoiceFormatChoice, PaymentChoice } from './SaleOptions';
import { SaleSuccess } from './SaleSuccess';
import { TotalsBlock } from './TotalsBlock';

const isOpenShift = (shift: Shift) => shift.status === ShiftStatus.OPEN;
const NO_ROWS: readonly never[] = [];

/** The fields after a posting or "Annuler la modification": all emptied but the payment method. */
function clearedFields(fields: SaleFields): SaleFields {
  return { ...EMPTY_SALE_FIELDS, paymentMethod: fields.paymentMethod };
}

/** The counter sale: product tiles, the invoice being prepared, its posting, and the sales history. */
export function PosScreen() {
  const products = useTableRows('products').value ?? NO_ROWS;
  const contacts = useTableRows('contacts').value ?? NO_ROWS;
  // The history without a search shows the newest sales, read by the date index: the screen does
  // not wait for the few years of sales that a search walks to be in memory.
  const newestSales = useIndexRange('sales', 'date', SALE_DATES, NEWEST_FIRST);
  const datedSales = useIndexOrder('sales', 'date', 'desc').value;
  const undatedSales = useUnindexedRows('sales', 'date').value;
  const sales = useMemo(() => (datedSales && undatedSales ? historyOrder(datedSales, undatedSales) : NO_ROWS), [datedSales, undatedSales]);
  const openShift = useFirstRow('shifts', isOpenShift).value;
  const config = useFirstRow('config').value;

  const [cart, setCartState] = useState<Cart>([]);
  const [fields, setFields] = useState<SaleFields>(EMPTY_SALE_FIELDS);
  const [productSearch, setProductSearch] = useState('');
  const [format, setFormat] = useState<InvoiceFormat>(() => getDefaultInvoiceFormat());
  const [remember, setRemember] = useState(false);
  const [successShown, setSuccessShown] = useState(false);
  const [lastSaleId, setLastSaleId] = useState<number | undefined>();
  const posting = useRef(false);

  // Cart operations run on the cart as last set, so two quick clicks never work on the same one.
  const cartRef = useRef(cart);
  const setCart = useCallback((next: Cart) => {
    cartRef.current = next;
    setCartState(next);
  }, []);

  const clients = useMemo(() => contacts.filter((contact: Contact) => contact.type === ContactType.CUSTOMER), [contacts]);
  const clientNames = useMemo(() => liveClientNames(contacts), [contacts]);
  // The selector only ever holds a client of the list: one deleted (or turned into a supplier)
  // after being chosen, or the client of a reopened sale deleted since, counts as none.
  const clientId = fields.clientId !== undefined && clientNames.has(fields.clientId) ? fields.clientId : undefined;

  const vatRate = vatRateOf(config);
  const totals = useMemo(() => cartTotals(cart, vatRate), [cart, vatRate]);
  const tiles = useMemo(() => productTiles(products, productSearch), [products, productSearch]);

  const changeFields = useCallback((change: Partial<SaleFields>) => setFields((current) => ({ ...current, ...change })), []);

  const onAdd = useCallback(
    (product: CartProduct) => {
      const change = addToCart(cartRef.current, product);
      if (change.refusal) showMessage(change.refusal);
      else setCart(change.cart);
    },
    [setCart],
  );
  const onIncrease = useCallback(
    (rowId: string) => {
      const change = increaseCartLine(cartRef.current, rowId);
      if (change.refusal) showMessage(change.refusal);
      else setCart(change.cart);
    },
    [setCart],
  );
  const onDecrease = useCallback((rowId: string) => setCart(decreaseCartLine(cartRef.current, rowId)), [setCart]);
  const onRemove = useCallback((rowId: string) => setCart(removeCartLine(cartRef.current, rowId)), [setCart]);

  const resetSaleForm = () => {
    setCart([]);
    setFields(clearedFields);
  };

  const onOpenSale = useCallback(
    async (sale: Sale & { id: number }) => {
      const loaded = await loadSaleForEdit(sale, cartRef.current.length > 0);
      if (!loaded) return;
      setCart(loaded.cart);
      setFields(loaded.fields);
      setSuccessShown(false);
    },
    [setCart],
  );

  const draft: SaleDraft = { ...fields, clientId: postedClientId(fields, (id) => clientNames.has(id)), cart, vatRate };
  const onPost = async () => {
    if (posting.current) return;
    posting.current = true;
    try {
      const outcome = await postSale(draft, openShift, { format, remember });
      if (outcome.status !== 'posted') return;
      setLastSaleId(outcome.saleId);
      setSuccessShown(true);
      resetSaleForm();
    } finally {
      posting.current = false;
    }
  };

  const onForgetFormat = () => {
    clearDefaultInvoiceFormat();
    setFormat('A4');
    setRemember(false);
    showMessage('Choix de facture par défaut réinitialisé.');
  };

  const onPrintAgain = async () => {
    if (lastSaleId === undefined) {
      showMessage('Aucune vente récente à imprimer.');
      return;
    }
    try {
      await printInvoice(lastSaleId, format);
    } catch (error) {
      console.error("Échec de l'impression de la facture :", error);
      showMessage('Impossible de générer la facture PDF.');
    }
  };

  if (successShown) {
    return <SaleSuccess lastSaleId={lastSaleId} format={format} onNewSale={() => setSuccessShown(false)} onPrint={onPrintAgain} />;
  }

  const editing = fields.editingSaleId;
  return (
    <div className="flex h-[calc(100vh-140px)] min-h-0 gap-5 max-[900px]:h-auto max-[900px]:min-h-[calc(100vh-180px)] [@media(max-height:820px)]:h-auto [@media(max-height:820px)]:min-h-[calc(100vh-180px)]">
      <div className="flex min-h-0 min-w-0 flex-1 flex-col gap-4">
        <header className="flex flex-wrap items-center justify-between gap-3">
          <h2 className="text-2xl font-black tracking-tight text-orange-950">Vente rapide de produits cosmétiques</h2>
          <label className="relative w-full max-w-xs">
            <Search size={16} className="pointer-events-none absolute left-3 top-1/2 -translate-y-1/2 text-slate-400" aria-hidden="true" />
            <input
              value={productSearch}
              onChange={(event) => setProductSearch(event.target.value)}
              placeholder="Chercher produit cosmétique..."
              className="w-full rounded-xl border border-orange-200/80 bg-white py-2.5 pl-9 pr-3 text-sm text-orange-950 shadow-sm outline-none focus:border-orange-400 focus:ring-2 focus:ring-orange-100"
            />
          </label>
        </header>
        {!openShift && (
          <p role="alert" className="flex items-center gap-2 rounded-xl border border-red-200 bg-red-50 px-4 py-2.5 text-sm font-bold text-red-600">
            <AlertTriangle size={18} aria-hidden="true" />
            Action Requise: Ouvrir une recette avant de vendre.
          </p>
        )}
        <div className="min-h-0 flex-1 overflow-y-auto pr-1 max-[900px]:flex-none max-[900px]:overflow-visible [@media(max-height:820px)]:flex-none [@media(max-height:820px)]:overflow-visible">
          <ProductGrid tiles={tiles} disabled={!openShift} onAdd={onAdd} />
        </div>
        <SaleHistory sales={sales} newest={newestSales} clientNames={clientNames} onOpen={onOpenSale} />
      </div>

      <aside className="flex w-80 flex-none flex-col gap-3 overflow-y-auto rounded-2xl border border-orange-200/80 bg-white p-4 shadow-sm max-[900px]:overflow-visible [@media(max-height:820px)]:overflow-visible">
        <div>
          <h3 className="text-lg font-black text-orange-950">
            {editing === undefined ? 'Facturation En Cours' : `Modification Facture #${editing}`}
          </h3>
          {editing !== undefined && (
            <button type="button" onClick={resetSaleForm} className="mt-1 text-xs font-semibold text-red-600 underline hover:text-red-800">
              Annuler la modification
            </button>
          )}
        </div>
        <CartLines cart={cart} onRemove={onRemove} onDecrease={onDecrease} onIncrease={onIncrease} />
        {cart.length > 0 && (
          <div className="space-y-3 border-t border-dashed border-orange-200 pt-3">
            <CustomerChoice clients={clients} clientId={clientId} fields={fields} onChange={changeFields} />
            <InvoiceFormatChoice format={format} remember={remember} onFormat={setFormat} onRemember={setRemember} onForget={onForgetFormat} />
            <PaymentChoice fields={fields} total={totals.total} onChange={changeFields} />
          </div>
        )}
        <div className="mt-auto">
          <TotalsBlock
            totals={totals}
            vatRate={vatRate}
            filled={cart.length > 0}
            editing={editing !== undefined}
            canPost={canPost(draft, openShift)}
            onPost={() => void onPost()}
          />
        </div>
      </aside>
    </div>
  );
}

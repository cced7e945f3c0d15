import { Plus, Printer } from 'lucide-react';
import { useCallback, useMemo, useRef, useState } from 'react';
import { showMessage } from '../bridge/messages';
import { printPurchaseOrder } from '../documents';
import { formFieldClass, LabelledField } from '../forms/LabelledField';
import { ContactType, joinClassNames, todayIsoDate, useTableRows, type Product } from '../store';
import { PurchaseOrderLines, type LineActions } from './PurchaseOrderLines';
import {
  buildPurchaseOrder,
  chosenProductPrice,
  generationFailureText,
  indexProducts,
  newLine,
  OTHER_SUPPLIER,
  purchaseOrderRefusal,
  resolveSupplier,
  type PurchaseOrderForm,
  type PurchaseOrderLine,
} from './purchaseOrder';

export interface PurchaseOrderBuilderProps {
  /** The live product list in id order, absent while it loads. */
  products: readonly Product[] | undefined;
}

interface SupplierFields {
  choice: string;
  name: string;
  phone: string;
  address: string;
}

const NO_SUPPLIER: SupplierFields = { choice: '', name: '', phone: '', address: '' };

/** An order to a supplier, composed from the catalogue and printed as an A4 PDF; the stock stays as it is. */
export function PurchaseOrderBuilder({ products }: PurchaseOrderBuilderProps) {
  const contacts = useTableRows('contacts').value;
  const suppliers = useMemo(() => (contacts ?? []).filter((contact) => contact.type === ContactType.SUPPLIER), [contacts]);
  const productsById = useMemo(() => indexProducts(products), [products]);
  const [orderDay, setOrderDay] = useState(todayIsoDate);
  const [supplier, setSupplier] = useState<SupplierFields>(NO_SUPPLIER);
  const [notes, setNotes] = useState('');
  const [lines, setLines] = useState<readonly PurchaseOrderLine[]>(() => [newLine()]);
  const [generating, setGenerating] = useState(false);
  // State updates land after the next render: the ref stops a second press in the same instant.
  const generatingRef = useRef(false);

  // Line actions keep their identity so that rows left alone do not draw again.
  const productsRef = useRef(productsById);
  productsRef.current = productsById;
  const actions = useMemo<LineActions>(() => {
    const update = (lineId: string, change: (line: PurchaseOrderLine) => PurchaseOrderLine) =>
      setLines((current) => current.map((line) => (line.id === lineId ? change(line) : line)));
    return {
      chooseProduct: (lineId, productId) =>
        update(lineId, (line) => ({ ...line, productId, unitPrice: chosenProductPrice(productsRef.current.get(productId)) })),
      setQuantity: (lineId, quantity) => update(lineId, (line) => ({ ...line, quantity })),
      setUnitPrice: (lineId, unitPrice) => update(lineId, (line) => ({ ...line, unitPrice })),
      remove: (lineId) => setLines((current) => (current.length > 1 ? current.filter((line) => line.id !== lineId) : current)),
    };
  }, []);
  const addLine = useCallback(() => setLines((current) => [...current, newLine(current.length)]), []);

  const chooseSupplier = (choice: string) => {
    const contact = suppliers.find((candidate) => String(candidate.id) === choice);
    setSupplier(
      contact
        ? { choice, name: contact.name ?? '', phone: contact.phone ?? '', address: contact.address ?? '' }
        : { ...NO_SUPPLIER, choice },
    );
  };

  const generate = async () => {
    if (generatingRef.current) return;
    const form: PurchaseOrderForm = {
      orderDay,
      supplierChoice: supplier.choice,
      supplierName: supplier.name,
      supplierPhone: supplier.phone,
      supplierAddress: supplier.address,
      notes,
      lines,
    };
    const refusal = purchaseOrderRefusal(form, productsById);
    if (refusal) {
      showMessage(refusal);
      return;
    }
    generatingRef.current = true;
    setGenerating(true);
    try {
      if (form.supplierChoice === OTHER_SUPPLIER) {
        const supplierId = await resolveSupplier(form);
        // The typed details stay on the panel (and on the order), now read-only.
        setSupplier((current) => ({ ...current, choice: String(supplierId) }));
      }
      await printPurchaseOrder(buildPurchaseOrder(form, productsById, new Date()));
    } catch (failure) {
      console.error('Génération du bon de commande impossible :', failure);
      showMessage(generationFailureText(failure));
    } finally {
      generatingRef.current = false;
      setGenerating(false);
    }
  };

  const editable = supplier.choice === OTHER_SUPPLIER;
  const detailClass = joinClassNames(formFieldClass, { 'cursor-not-allowed !bg-slate-100 text-slate-500': !editable });

  return (
    <section aria-label="Bon de commande fournisseur" className="space-y-4 rounded-2xl border border-orange-200 bg-white/95 p-5 shadow-sm">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h3 className="text-sm font-bold uppercase tracking-wide text-orange-900">Bon de commande fournisseur</h3>
          <p className="mt-1 max-w-3xl text-sm text-slate-600">
            Préparez une commande fournisseur à partir des produits cosmétiques existants, sans modifier le stock, puis
            générez un PDF A4 imprimable.
          </p>
        </div>
        <button
          type="button"
          onClick={() => void generate()}
          disabled={generating}
          className="inline-flex items-center gap-2 rounded-xl bg-orange-600 px-4 py-2 text-sm font-bold text-white shadow-sm hover:bg-orange-700 disabled:cursor-not-allowed disabled:opacity-60"
        >
          <Printer size={16} />
          {generating ? 'Génération...' : 'Générer PDF A4'}
        </button>
      </div>

      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-5">
        <LabelledField caption="Date du bon">
          <input type="date" className={formFieldClass} value={orderDay} onChange={(event) => setOrderDay(event.target.value)} />
        </LabelledField>
        <div>
          <LabelledField caption="Fournisseur">
            <select className={formFieldClass} value={supplier.choice} onChange={(event) => chooseSupplier(event.target.value)}>
              <option value="">Sélectionner un fournisseur...</option>
              {suppliers.map((contact) => (
                <option key={contact.id} value={String(contact.id)}>
                  {contact.name}
                </option>
              ))}
              <option value={OTHER_SUPPLIER}>AUTRE — nouveau fournisseur</option>
            </select>
          </LabelledField>
          {suppliers.length === 0 && (
            <p className="mt-1 text-xs text-orange-800/80">
              Aucun fournisseur enregistré : choisissez AUTRE pour saisir les informations.
            </p>
          )}
        </div>
        {supplier.choice !== '' && (
          <>
            <LabelledField caption="Nom fournisseur">
              <input
                className={detailClass}
                placeholder="Ex: Fournisseur cosmétique"
                readOnly={!editable}
                value={supplier.name}
                onChange={(event) => setSupplier((current) => ({ ...current, name: event.target.value }))}
              />
            </LabelledField>
            <LabelledField caption="Téléphone">
              <input
                className={detailClass}
                placeholder="Contact fournisseur"
                readOnly={!editable}
                value={supplier.phone}
                onChange={(event) => setSupplier((current) => ({ ...current, phone: event.target.value }))}
              />
            </LabelledField>
            <LabelledField caption="Adresse">
              <input
                className={detailClass}
                placeholder="Adresse fournisseur"
                readOnly={!editable}
                value={supplier.address}
                onChange={(event) => setSupplier((current) => ({ ...current, address: event.target.value }))}
              />
            </LabelledField>
          </>
        )}
      </div>

      <PurchaseOrderLines lines={lines} products={products} productsById={productsById} actions={actions} />

      <div className="flex flex-wrap items-end gap-4">
        <div className="min-w-[280px] flex-1">
          <LabelledField caption="Observations / conditions">
            <textarea
              rows={3}
              className={formFieldClass}
              placeholder="Ex: délai de livraison, conditions de paiement, remarque fournisseur..."
              value={notes}
              onChange={(event) => setNotes(event.target.value)}
            />
          </LabelledField>
        </div>
        <button
          type="button"
          onClick={addLine}
          className="inline-flex items-center gap-2 rounded-xl border border-orange-300 bg-white px-4 py-2 text-sm font-bold text-orange-900 shadow-sm hover:bg-orange-50"
        >
          <Plus size={16} />
          Ajouter une ligne
        </button>
      </div>
    </section>
  );
}

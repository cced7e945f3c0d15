import { useMemo, type ReactNode } from 'react';
import { formatAriary, joinClassNames, PaymentMethod, WALK_IN_CUSTOMER_LABEL, type Contact, type InvoiceFormat } from '../store';
import type { SaleFields } from './saleDraft';

const fieldClass =
  'w-full rounded-lg border border-orange-200/80 bg-white px-3 py-2 text-sm text-orange-950 outline-none transition focus:border-orange-400 focus:ring-2 focus:ring-orange-100';
const headingClass = 'mb-1.5 block text-[11px] font-bold uppercase tracking-wider text-slate-500';

function Box({ heading, children }: { heading: string; children: ReactNode }) {
  return (
    <div className="space-y-2 rounded-xl border border-orange-100 bg-orange-50/40 p-3">
      <p className={headingClass}>{heading}</p>
      {children}
    </div>
  );
}

function ChoiceButton({ active, tone = 'orange', onClick, children, className }: {
  active: boolean;
  tone?: 'orange' | 'red';
  onClick: () => void;
  children: ReactNode;
  className?: string;
}) {
  return (
    <button
      type="button"
      aria-pressed={active}
      onClick={onClick}
      className={joinClassNames(
        'rounded-lg border px-3 py-2 text-xs font-bold transition',
        active
          ? tone === 'red'
            ? 'border-red-600 bg-red-600 text-white'
            : 'border-orange-600 bg-orange-600 text-white'
          : 'border-orange-200 bg-white text-slate-600 hover:bg-orange-50',
        className,
      )}
    >
      {children}
    </button>
  );
}

type FieldChange = (change: Partial<SaleFields>) => void;

interface CustomerChoiceProps {
  clients: readonly Contact[];
  /** The selected client, always one of `clients`, or none. */
  clientId: number | undefined;
  fields: SaleFields;
  onChange: FieldChange;
}

/** "Identité Client", and the walk-in customer's fields while no client is selected. */
export function CustomerChoice({ clients, clientId, fields, onChange }: CustomerChoiceProps) {
  // The same option elements while the client list stays the same: a posting or a keystroke in
  // the walk-in fields draws the selector again without going through a thousand clients.
  const options = useMemo(
    () =>
      clients.map((client) => (
        <option key={client.id} value={String(client.id)}>
          {client.name}
        </option>
      )),
    [clients],
  );
  return (
    <>
      <label className="block">
        <span className={headingClass}>Identité Client</span>
        <select
          value={clientId === undefined ? '' : String(clientId)}
          onChange={(event) => onChange({ clientId: event.target.value === '' ? undefined : Number(event.target.value) })}
          className={fieldClass}
        >
          <option value="">{WALK_IN_CUSTOMER_LABEL}</option>
          {options}
        </select>
      </label>
      {clientId === undefined && (
        <Box heading="Client de passage pour la facture">
          <input
            value={fields.walkInName}
            onChange={(event) => onChange({ walkInName: event.target.value })}
            placeholder="Nom du client"
            className={fieldClass}
          />
          <input
            value={fields.walkInPhone}
            onChange={(event) => onChange({ walkInPhone: event.target.value })}
            placeholder="Contact"
            className={fieldClass}
          />
          <input
            value={fields.walkInAddress}
            onChange={(event) => onChange({ walkInAddress: event.target.value })}
            placeholder="Adresse"
            className={fieldClass}
          />
        </Box>
      )}
    </>
  );
}

interface InvoiceFormatChoiceProps {
  format: InvoiceFormat;
  remember: boolean;
  onFormat: (format: InvoiceFormat) => void;
  onRemember: (remember: boolean) => void;
  onForget: () => void;
}

export function InvoiceFormatChoice({ format, remember, onFormat, onRemember, onForget }: InvoiceFormatChoiceProps) {
  return (
    <Box heading="Format de facture à générer">
      <div className="grid grid-cols-2 gap-2">
        <ChoiceButton active={format === 'A4'} onClick={() => onFormat('A4')}>
          A4 Standard
        </ChoiceButton>
        <ChoiceButton active={format === 'THERMAL'} onClick={() => onFormat('THERMAL')}>
          Papier thermique
        </ChoiceButton>
      </div>
      <label className="flex items-center gap-2 text-xs text-slate-600">
        <input
          type="checkbox"
          checked={remember}
          onChange={(event) => onRemember(event.target.checked)}
          className="h-4 w-4 accent-orange-600"
        />
        Utiliser ce format comme choix par défaut
      </label>
      <button type="button" onClick={onForget} className="text-xs font-semibold text-orange-700 underline hover:text-orange-900">
        Réinitialiser le choix par défaut
      </button>
    </Box>
  );
}

interface PaymentChoiceProps {
  fields: SaleFields;
  total: number;
  onChange: FieldChange;
}

/** "Séquence Paiement": cash, mobile money or on credit, with the reference or the settlement day. */
export function PaymentChoice({ fields, total, onChange }: PaymentChoiceProps) {
  const mobile = fields.paymentMethod === PaymentMethod.MOBILE_MONEY;
  return (
    <div>
      <p className={headingClass}>Séquence Paiement</p>
      <div className="grid grid-cols-2 gap-2">
        <ChoiceButton
          active={fields.paymentMethod === PaymentMethod.CASH && !fields.isCredit}
          onClick={() => onChange({ paymentMethod: PaymentMethod.CASH, isCredit: false, settlementDate: '' })}
        >
          ESPÈCE
        </ChoiceButton>
        <ChoiceButton
          active={mobile}
          onClick={() => onChange({ paymentMethod: PaymentMethod.MOBILE_MONEY, isCredit: false, settlementDate: '' })}
        >
          M-MONEY
        </ChoiceButton>
        <ChoiceButton
          active={fields.isCredit}
          tone="red"
          onClick={() => onChange({ paymentMethod: PaymentMethod.CASH, isCredit: true })}
          className="col-span-2"
        >
          DETTE CLIENT
        </ChoiceButton>
      </div>
      {mobile && (
        <input
          value={fields.paymentRef}
          onChange={(event) => onChange({ paymentRef: event.target.value })}
          placeholder="Réf Mobile Money..."
          className={joinClassNames(fieldClass, 'mt-2')}
        />
      )}
      {fields.isCredit && (
        <div className="mt-2 space-y-2">
          <p className="rounded-lg border border-red-200 bg-red-50 p-2.5 text-xs leading-snug text-red-700">
            {`Après validation, ${formatAriary(total)} sera ajouté automatiquement dans Dettes → Dettes clients. La dette pourra ensuite être modifiée depuis la section Dettes.`}
          </p>
          <label className="block">
            <span className={headingClass}>Date de règlement client</span>
            <input
              type="date"
              value={fields.settlementDate}
              onChange={(event) => onChange({ settlementDate: event.target.value })}
              className={fieldClass}
            />
          </label>
        </div>
      )}
    </div>
  );
}

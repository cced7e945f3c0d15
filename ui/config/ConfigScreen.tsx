import { useEffect, useRef, useState, type ChangeEvent, type FormEvent, type ReactNode } from 'react';
import { Save, Settings } from 'lucide-react';
import { BackupPanel } from '../backup/BackupPanel';
import { formCaptionClass, formFieldClass } from '../forms/LabelledField';
import { APP_DISPLAY_NAME, useFirstRow } from '../store';
import { HeaderPreview } from './HeaderPreview';
import { ResetSection } from './ResetSection';
import { configFormOf, EMPTY_CONFIG_FORM, readAsDataUrl, saveShopConfig, type ConfigForm } from './shopConfig';

function Field({ caption, wide = false, children }: { caption: ReactNode; wide?: boolean; children: ReactNode }) {
  return (
    <label className={wide ? 'block md:col-span-2' : 'block'}>
      <span className={formCaptionClass}>{caption}</span>
      {children}
    </label>
  );
}

/**
 * The form's own checks: a required field must not be empty (spaces pass) and the VAT field must
 * be empty or hold a number. Its step only serves the arrows, so a rate like 5.555 passes.
 */
function passesFieldChecks(form: HTMLFormElement): boolean {
  for (const element of Array.from(form.elements)) {
    if (!(element instanceof HTMLInputElement)) continue;
    if (element.validity.valueMissing || element.validity.badInput) {
      element.reportValidity();
      return false;
    }
  }
  return true;
}

/** The shop's identity, tax numbers, VAT rate and logo, with the backup panel and the reset. */
export function ConfigScreen() {
  const stored = useFirstRow('config').value;
  const [form, setForm] = useState<ConfigForm>(EMPTY_CONFIG_FORM);
  const saving = useRef(false);

  // The form follows the stored record each time the store delivers it.
  useEffect(() => {
    if (stored) setForm(configFormOf(stored));
  }, [stored]);

  const set = (field: keyof ConfigForm) => (event: ChangeEvent<HTMLInputElement>) => {
    const { value } = event.target;
    setForm((current) => ({ ...current, [field]: value }));
  };

  const pickLogo = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (!file) return;
    try {
      const logo = await readAsDataUrl(file);
      setForm((current) => ({ ...current, logo }));
    } catch (error) {
      console.error('Lecture du logo impossible :', error);
    }
  };

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!passesFieldChecks(event.currentTarget) || saving.current) return;
    saving.current = true;
    try {
      await saveShopConfig(form, stored?.id);
    } finally {
      saving.current = false;
    }
  };

  return (
    <div className="space-y-6">
      <header className="flex items-center gap-4">
        <Settings size={36} className="text-orange-600" aria-hidden="true" />
        <div>
          <h2 className="text-2xl font-bold text-orange-950">Configuration de la Boutique Cosmétique</h2>
          <p className="text-sm text-orange-900/70">Personnalisez les informations de votre établissement</p>
        </div>
      </header>

      <form
        noValidate
        onSubmit={(event) => void submit(event)}
        className="rounded-2xl border border-orange-200/80 bg-white p-6 shadow-sm"
      >
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
          <Field caption="Nom de la Boutique Cosmétique">
            <input type="text" required value={form.shopName} onChange={set('shopName')}
              placeholder={`Ex: ${APP_DISPLAY_NAME}`} className={formFieldClass} />
          </Field>
          <Field caption="Contact Téléphonique">
            <input type="text" required value={form.shopPhone} onChange={set('shopPhone')}
              placeholder="+261 34 XX XXX XX" className={formFieldClass} />
          </Field>
          <Field caption="Adresse Complète" wide>
            <input type="text" required value={form.shopAddress} onChange={set('shopAddress')}
              placeholder="Ex: Rue 123, Anosibe, Antananarivo" className={formFieldClass} />
          </Field>
          <Field caption="NIF (Numéro d'Identification Fiscale)">
            <input type="text" value={form.shopNIF} onChange={set('shopNIF')} placeholder="Facultatif"
              className={formFieldClass} />
          </Field>
          <Field caption="STAT">
            <input type="text" value={form.shopSTAT} onChange={set('shopSTAT')} placeholder="Facultatif"
              className={formFieldClass} />
          </Field>
          <Field caption="Logo de la Boutique Cosmétique" wide>
            <input type="file" accept="image/*" onChange={(event) => void pickLogo(event)}
              className="block w-full text-sm text-slate-600 file:mr-4 file:rounded-xl file:border-0 file:bg-orange-100 file:px-4 file:py-2 file:font-semibold file:text-orange-800 hover:file:bg-orange-200" />
            {form.logo !== '' && (
              <img src={form.logo} alt="Logo" className="mt-3 h-20 w-auto rounded-lg border border-orange-100 object-contain" />
            )}
          </Field>
          <Field caption={<>TVA (%) <span className="font-normal text-slate-400">(Optionnel)</span></>}>
            <input type="number" step="0.01" value={form.tva} onChange={set('tva')} placeholder="Ex: 20"
              className={formFieldClass} />
          </Field>
        </div>
        <p className="mt-5 text-xs text-slate-500">
          * Ces informations apparaîtront sur vos factures et bons de commande automatiques.
        </p>
        <div className="mt-4 flex justify-end">
          <button type="submit"
            className="flex items-center gap-2 rounded-xl bg-orange-600 px-6 py-2.5 font-semibold text-white shadow-sm transition hover:bg-orange-700">
            <Save size={18} aria-hidden="true" />
            Enregistrer la Configuration
          </button>
        </div>
      </form>

      <BackupPanel />
      <HeaderPreview form={form} />
      <ResetSection />
    </div>
  );
}

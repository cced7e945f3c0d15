import type { ConfigForm } from './shopConfig';

/** The document header as the form's current, unsaved values would print it (without the logo). */
export function HeaderPreview({ form }: { form: ConfigForm }) {
  return (
    <section className="rounded-2xl border border-orange-200/80 bg-white/70 p-6 shadow-sm">
      <h3 className="mb-4 text-lg font-bold text-orange-950">Aperçu En-tête Document</h3>
      <div data-testid="header-preview" className="rounded-xl border border-dashed border-slate-300 bg-white p-6 text-center">
        <p className="whitespace-pre-wrap text-xl font-black tracking-wide text-slate-900">
          {form.shopName === '' ? 'NOM DE VOTRE BOUTIQUE COSMÉTIQUE' : form.shopName.toUpperCase()}
        </p>
        <p className="mt-2 whitespace-pre-wrap text-sm text-slate-600">
          {form.shopAddress === '' ? 'Adresse non configurée' : form.shopAddress}
        </p>
        <p className="whitespace-pre-wrap text-sm text-slate-600">Tél: {form.shopPhone === '' ? '---' : form.shopPhone}</p>
        <p className="mt-2 whitespace-pre-wrap font-mono text-xs text-slate-500">
          NIF: {form.shopNIF === '' ? '---' : form.shopNIF} STAT: {form.shopSTAT === '' ? '---' : form.shopSTAT}
        </p>
      </div>
    </section>
  );
}

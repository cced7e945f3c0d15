import { DatabaseZap } from 'lucide-react';

export const STORE_UNAVAILABLE_TITLE = "Les données de la boutique n'ont pas pu être ouvertes";
export const STORE_UNAVAILABLE_STEPS = [
  "Fermez l'autre fenêtre de VELORANE si elle est ouverte.",
  'Fermez cette fenêtre, puis relancez VELORANE.',
] as const;

/**
 * What the frame shows in place of the screens when the shop's database cannot be opened: the
 * screens would read nothing and show an empty shop, every figure at zero. Nothing can be
 * written meanwhile: every read and write of the database keeps failing.
 */
export function StoreUnavailable() {
  return (
    <div className="frame flex h-screen items-center justify-center overflow-hidden px-6 pt-8">
      <section
        role="alert"
        aria-labelledby="store-unavailable-title"
        className="w-full max-w-xl rounded-2xl border border-orange-200/80 bg-white p-8 shadow-sm"
      >
        <div className="flex items-start gap-4">
          <div className="flex h-12 w-12 flex-none items-center justify-center rounded-xl bg-red-50 text-red-600">
            <DatabaseZap aria-hidden className="h-6 w-6" />
          </div>
          <div className="min-w-0">
            <h1 id="store-unavailable-title" className="text-xl font-bold text-orange-950">
              {STORE_UNAVAILABLE_TITLE}
            </h1>
            <p className="mt-2 text-sm text-orange-900/80">
              Une autre fenêtre de VELORANE les utilise peut-être encore. La boutique n'est pas affichée et rien ne
              peut être enregistré tant qu'elles ne sont pas ouvertes ; rien n'a été modifié.
            </p>
          </div>
        </div>
        <ol className="mt-6 space-y-2 text-sm font-semibold text-orange-950">
          {STORE_UNAVAILABLE_STEPS.map((step, index) => (
            <li key={step} className="flex items-start gap-3 rounded-xl bg-orange-50 px-4 py-3">
              <span className="flex h-6 w-6 flex-none items-center justify-center rounded-full bg-orange-600 text-xs font-black text-white">
                {index + 1}
              </span>
              <span className="pt-0.5">{step}</span>
            </li>
          ))}
        </ol>
      </section>
    </div>
  );
}

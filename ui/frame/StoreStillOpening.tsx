import { useEffect, useState } from 'react';
import { Database } from 'lucide-react';

export const STORE_OPENING_LINE = 'Ouverture des données de la boutique…';
/** A normal start opens the store well within this: the line would only flash. */
export const STORE_OPENING_LINE_DELAY_MS = 500;

/**
 * What the frame shows in place of the screens while the shop's database is still opening (some
 * five seconds for a store another process holds, before its failure is known): the screens would
 * read nothing yet and show an empty shop, every figure at zero, with every button live.
 */
export function StoreStillOpening() {
  const [lineShown, setLineShown] = useState(false);
  useEffect(() => {
    const timer = window.setTimeout(() => setLineShown(true), STORE_OPENING_LINE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, []);

  return (
    <div className="frame flex h-screen items-center justify-center overflow-hidden px-6 pt-8">
      {lineShown && (
        <p role="status" className="flex items-center gap-3 text-sm font-semibold text-orange-900/80">
          <Database aria-hidden className="h-5 w-5 animate-pulse text-orange-600" />
          {STORE_OPENING_LINE}
        </p>
      )}
    </div>
  );
}

import type { TabId } from '../store';

const LONG_DATE = new Intl.DateTimeFormat('fr-MG', { day: 'numeric', month: 'long', year: 'numeric' });

export function longDateText(now: Date): string {
  return LONG_DATE.format(now);
}

export interface FrameHeaderProps {
  setActiveTab: (tab: TabId) => void;
}

/** Today's date and the two shortcuts; formed anew at each render of the frame. */
export function FrameHeader({ setActiveTab }: FrameHeaderProps) {
  return (
    <header className="frame-header relative z-30 flex h-16 flex-none items-center justify-between gap-4 border-b border-orange-200/80 bg-white/60 px-6 backdrop-blur">
      <p data-testid="header-date" className="select-none text-sm font-bold text-orange-950">
        {longDateText(new Date())}
      </p>
      <div className="flex items-center gap-3">
        <button
          type="button"
          onClick={() => setActiveTab('config')}
          className="rounded-xl border border-orange-300 bg-white px-4 py-2 text-xs font-black uppercase tracking-wider text-orange-900 shadow-sm transition-colors hover:bg-orange-50"
        >
          Configuration
        </button>
        <button
          type="button"
          onClick={() => setActiveTab('pos')}
          className="rounded-xl bg-orange-600 px-4 py-2 text-xs font-black uppercase tracking-wider text-white shadow-md shadow-orange-600/30 transition-colors hover:bg-orange-700"
        >
          Vente Rapide Cosmétique
        </button>
      </div>
    </header>
  );
}

import type { TabId } from '../store';
import { NAV_TABS } from './navTabs';

export interface BottomNavProps {
  activeTab: TabId;
  setActiveTab: (tab: TabId) => void;
}

const BUTTON_BASE =
  'flex min-w-[112px] flex-1 basis-0 flex-col items-center justify-center gap-1.5 rounded-xl border px-2 py-2 ' +
  'transition-colors duration-150 sm:min-w-[126px]';
const BUTTON_ACTIVE = 'border-[#fef08a] bg-[#f97316] text-white shadow-lg shadow-orange-950/50';
const BUTTON_IDLE =
  'border-[#ea580c] bg-[#7c2d12] text-[#ffedd5] hover:border-[#facc15] hover:bg-[#9a3412] hover:text-white';

/** The bar of the ten tabs, fixed at the bottom of the window. */
export function BottomNav({ activeTab, setActiveTab }: BottomNavProps) {
  return (
    <nav aria-label="Navigation principale" className="bottom-nav fixed inset-x-0 bottom-0 z-50 px-4 pb-1.5 pt-1.5 text-white">
      <div className="mb-1 select-none leading-tight">
        <div className="text-[13px] font-black tracking-wide">
          BOUTIQUE <span className="text-[#fef08a]">COSMÉTIQUE</span>
        </div>
        <div className="text-[8px] font-black uppercase tracking-[0.3em] text-orange-100/90">
          GESTION PRODUITS COSMÉTIQUES
        </div>
      </div>
      <div className="bottom-nav-row flex flex-nowrap gap-2 overflow-x-auto pb-1.5">
        {NAV_TABS.map(({ id, label, icon: Icon }) => {
          const active = id === activeTab;
          return (
            <button
              key={id}
              type="button"
              data-tab={id}
              aria-current={active ? 'page' : undefined}
              title={label}
              onClick={() => setActiveTab(id)}
              className={`${BUTTON_BASE} ${active ? BUTTON_ACTIVE : BUTTON_IDLE}`}
            >
              <Icon size={16} aria-hidden />
              <span className="block w-full truncate text-center text-[9px] font-black uppercase leading-normal tracking-[0.14em]">
                {label}
              </span>
            </button>
          );
        })}
      </div>
    </nav>
  );
}

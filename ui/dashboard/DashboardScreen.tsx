import { Boxes, CalendarDays, HandCoins, PackageSearch, TrendingUp, Wallet } from 'lucide-react';
import { useState } from 'react';
import type { TabId } from '../store';
import { FigureCard, RangeCard } from './FigureCards';
import { initialDashboardDates, type DashboardDates } from './figures';
import { LowStockPanel } from './LowStockPanel';
import { RecentSalesPanel } from './RecentSalesPanel';
import { useDashboardFigures } from './useDashboardFigures';

/** The dashboard is the only screen that can send the user to another tab. */
export interface DashboardScreenProps {
  onNavigate: (tab: TabId) => void;
}

/** The figures of a chosen day and of date ranges, the newest sales and the low stocks. */
export function DashboardScreen({ onNavigate }: DashboardScreenProps) {
  const [dates, setDates] = useState<DashboardDates>(() => initialDashboardDates());
  const { figures, products, recent } = useDashboardFigures(dates);
  const setDate = (field: keyof DashboardDates) => (day: string) => setDates((current) => ({ ...current, [field]: day }));

  return (
    <div className="space-y-6">
      {/* Not a <header>: the frame's own header is the page's only one while the dashboard shows. */}
      <div>
        <div className="text-xs font-bold tracking-wide text-orange-600">Tableau de Bord</div>
        <h2 className="text-2xl font-black tracking-tight text-orange-950">Vue d&apos;ensemble</h2>
      </div>

      <section className="flex flex-wrap items-center justify-between gap-4 rounded-2xl border border-orange-200/80 bg-white p-5 shadow-sm">
        <div className="flex items-center gap-3">
          <span className="flex h-10 w-10 items-center justify-center rounded-xl bg-orange-100 text-orange-600">
            <CalendarDays size={20} />
          </span>
          <div>
            <h3 className="font-bold text-orange-950">Choisir une date à consulter</h3>
            <p className="text-sm text-orange-900/70">Affichage journalier basé sur la date sélectionnée</p>
          </div>
        </div>
        <input
          type="date"
          aria-label="Date consultée"
          value={dates.day}
          onChange={(event) => setDate('day')(event.target.value)}
          className="rounded-xl border border-orange-200 bg-white px-4 py-2 font-semibold text-orange-950 outline-none transition focus:border-orange-400 focus:ring-2 focus:ring-orange-100"
        />
      </section>

      <div className="grid grid-cols-1 gap-4 sm:grid-cols-2 xl:grid-cols-5">
        <FigureCard label="Ventes du Jour" value={figures.todaySales} icon={<TrendingUp size={18} />} tone="bg-orange-100 text-orange-600" testId="today-sales" />
        <FigureCard label="Bénéfice du Jour Total" value={figures.todayProfit} icon={<Wallet size={18} />} tone="bg-emerald-100 text-emerald-600" testId="today-profit" />
        <FigureCard label="Valeur Stock du Jour" value={figures.dayStockValue} icon={<PackageSearch size={18} />} tone="bg-sky-100 text-sky-600" testId="day-stock-value" />
        <FigureCard label="Dettes Clients du Jour" value={figures.customerCredits} icon={<HandCoins size={18} />} tone="bg-red-100 text-red-600" testId="customer-credits" />
        <FigureCard label="Valeur de Tous les Stocks" value={figures.totalStockValue} icon={<Boxes size={18} />} tone="bg-slate-100 text-slate-700" testId="total-stock-value" />
      </div>

      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-4">
        <RangeCard label="Ventes entre deux dates" value={figures.rangeSales} start={dates.salesStart} end={dates.salesEnd} onStart={setDate('salesStart')} onEnd={setDate('salesEnd')} testId="range-sales" />
        <RangeCard label="Bénéfices entre deux dates Total" value={figures.rangeProfit} start={dates.profitStart} end={dates.profitEnd} onStart={setDate('profitStart')} onEnd={setDate('profitEnd')} testId="range-profit" />
        <RangeCard label="Valeur stock à la date fin" value={figures.rangeStockValue} start={dates.stockStart} end={dates.stockEnd} onStart={setDate('stockStart')} onEnd={setDate('stockEnd')} testId="range-stock-value" />
        <RangeCard label="Dette clients entre deux dates" value={figures.rangeDebt} start={dates.debtStart} end={dates.debtEnd} onStart={setDate('debtStart')} onEnd={setDate('debtEnd')} testId="range-debt" />
      </div>

      <div className="grid grid-cols-1 gap-6 lg:grid-cols-3">
        <div className="lg:col-span-2">
          <RecentSalesPanel sales={recent} onShowHistory={() => onNavigate('pos')} />
        </div>
        <LowStockPanel products={products} />
      </div>
    </div>
  );
}

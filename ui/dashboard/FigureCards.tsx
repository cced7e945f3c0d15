import type { ReactNode } from 'react';
import { formatAriary, joinClassNames } from '../store';

const dateFieldClass =
  'w-full rounded-lg border border-orange-200 bg-white px-2 py-1.5 text-xs text-orange-950 outline-none transition focus:border-orange-400 focus:ring-2 focus:ring-orange-100';

interface FigureCardProps {
  label: string;
  value: number;
  icon: ReactNode;
  /** Colour of the icon's disc and of the figure. */
  tone: string;
  testId: string;
}

/** One figure of the chosen day. */
export function FigureCard({ label, value, icon, tone, testId }: FigureCardProps) {
  return (
    <div className="flex flex-col gap-3 rounded-2xl border border-orange-200/80 bg-white p-5 shadow-sm">
      <div className="flex items-center justify-between gap-2">
        <span className="min-h-8 text-xs font-bold tracking-wide text-slate-500">{label}</span>
        <span className={joinClassNames('flex h-9 w-9 flex-none items-center justify-center rounded-xl', tone)}>{icon}</span>
      </div>
      <p data-testid={testId} className="font-mono text-xl font-bold text-orange-950">
        {formatAriary(value)}
      </p>
    </div>
  );
}

interface RangeCardProps {
  label: string;
  value: number;
  start: string;
  end: string;
  onStart: (day: string) => void;
  onEnd: (day: string) => void;
  testId: string;
}

/** A figure over dates of its own, with its two date fields above it. */
export function RangeCard({ label, value, start, end, onStart, onEnd, testId }: RangeCardProps) {
  return (
    <div className="flex flex-col gap-3 rounded-2xl border border-orange-200/80 bg-white p-5 shadow-sm" data-testid={`${testId}-card`}>
      <span className="min-h-8 text-xs font-bold tracking-wide text-slate-500">{label}</span>
      <div className="grid grid-cols-2 gap-2">
        <label className="block">
          <span className="mb-1 block text-[11px] font-semibold text-slate-500">Date début</span>
          <input type="date" value={start} onChange={(event) => onStart(event.target.value)} className={dateFieldClass} />
        </label>
        <label className="block">
          <span className="mb-1 block text-[11px] font-semibold text-slate-500">Date fin</span>
          <input type="date" value={end} onChange={(event) => onEnd(event.target.value)} className={dateFieldClass} />
        </label>
      </div>
      <p data-testid={testId} className="font-mono text-xl font-bold text-orange-700">
        {formatAriary(value)}
      </p>
    </div>
  );
}

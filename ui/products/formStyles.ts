// Shared look of the product forms' captions and fields.
export const labelClass = 'mb-1 block text-[11px] font-bold uppercase tracking-wide text-orange-900/70';
export const fieldClass =
  'w-full rounded-lg border border-orange-200 bg-white px-3 py-2 text-sm text-slate-800 ' +
  'focus:border-orange-500 focus:outline-none focus:ring-2 focus:ring-orange-200';

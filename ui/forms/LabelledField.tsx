import type { InputHTMLAttributes, ReactNode } from 'react';

// Shared look of the contact and journal forms: the caption sits inside the label, above its control.
export const formFieldClass =
  'w-full rounded-xl border border-orange-200/80 bg-white px-4 py-2.5 text-orange-950 outline-none transition focus:border-orange-400 focus:bg-white focus:ring-2 focus:ring-orange-100';
export const formCaptionClass = 'mb-1.5 block text-sm font-semibold text-slate-600';

/** A caption wrapping its control, so clicking the caption focuses the control. */
export function LabelledField({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <label className="block">
      <span className={formCaptionClass}>{caption}</span>
      {children}
    </label>
  );
}

type LabelledInputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'className'> & {
  caption: string;
  value: string;
  onValue: (value: string) => void;
  /** Added after the shared field classes. */
  extraClassName?: string;
};

/** A captioned text (or number) field reporting each new value as a string. */
export function LabelledInput({ caption, value, onValue, extraClassName, type = 'text', ...rest }: LabelledInputProps) {
  return (
    <LabelledField caption={caption}>
      <input
        {...rest}
        type={type}
        value={value}
        onChange={(event) => onValue(event.target.value)}
        className={extraClassName ? `${formFieldClass} ${extraClassName}` : formFieldClass}
      />
    </LabelledField>
  );
}

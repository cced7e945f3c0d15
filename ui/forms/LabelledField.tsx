import type { InputHTMLAttributes, ReactNode } from 'react';
import { joinClassNames } from '../store';

// The one labelled form field of the program, in two looks: "roomy" for the contact and journal
// forms (caption in sentence case above a tall field) and "compact" for the dense product forms
// (small capitals, smaller field). The caption sits inside the label, above its control, so a
// click on the caption focuses the control and assistive technology reads it as the field's name.
export type FieldLook = 'roomy' | 'compact';

export const FIELD_CLASSES: Readonly<Record<FieldLook, string>> = {
  roomy:
    'w-full rounded-xl border border-orange-200/80 bg-white px-4 py-2.5 text-orange-950 outline-none transition focus:border-orange-400 focus:bg-white focus:ring-2 focus:ring-orange-100',
  compact:
    'w-full rounded-lg border border-orange-200 bg-white px-3 py-2 text-sm text-slate-800 focus:border-orange-500 focus:outline-none focus:ring-2 focus:ring-orange-200',
};

export const CAPTION_CLASSES: Readonly<Record<FieldLook, string>> = {
  roomy: 'mb-1.5 block text-sm font-semibold text-slate-600',
  compact: 'mb-1 block text-[11px] font-bold uppercase tracking-wide text-orange-900/70',
};

/** The field look of the contact and journal forms. */
export const formFieldClass = FIELD_CLASSES.roomy;
/** The caption look of the contact and journal forms. */
export const formCaptionClass = CAPTION_CLASSES.roomy;

export interface LabelledFieldProps {
  caption: string;
  children: ReactNode;
  look?: FieldLook;
  /** Classes of the label box, for its place in a grid. */
  className?: string;
}

/** A caption wrapping its control, so clicking the caption focuses the control. */
export function LabelledField({ caption, children, look = 'roomy', className }: LabelledFieldProps) {
  return (
    <label className={joinClassNames('block', className)}>
      <span className={CAPTION_CLASSES[look]}>{caption}</span>
      {children}
    </label>
  );
}

type LabelledInputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'className'> & {
  caption: string;
  value: string;
  onValue: (value: string) => void;
  look?: FieldLook;
  /** Added after the shared field classes. */
  extraClassName?: string;
  /** Classes of the label box, for its place in a grid. */
  boxClassName?: string;
};

/** A captioned text (or number) field reporting each new value as a string. */
export function LabelledInput({ caption, value, onValue, look = 'roomy', extraClassName, boxClassName, type = 'text', ...rest }: LabelledInputProps) {
  return (
    <LabelledField caption={caption} look={look} className={boxClassName}>
      <input
        {...rest}
        type={type}
        value={value}
        onChange={(event) => onValue(event.target.value)}
        className={joinClassNames(FIELD_CLASSES[look], extraClassName)}
      />
    </LabelledField>
  );
}

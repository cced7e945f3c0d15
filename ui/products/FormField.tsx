// Merged into the shared labelled field; this path stays for the forms that import it from here.
import type { ReactNode } from 'react';
import { LabelledField } from '../forms/LabelledField';

/** The compact labelled field. `id` is no longer needed: the label wraps its control. */
export function FormField({ caption, className, children }: { id?: string; caption: string; className?: string; children: ReactNode }) {
  return (
    <LabelledField look="compact" caption={caption} className={className}>
      {children}
    </LabelledField>
  );
}

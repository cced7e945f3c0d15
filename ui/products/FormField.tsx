import type { ReactNode } from 'react';
import { joinClassNames } from '../store';
import { labelClass } from './formStyles';

/** A caption above its control, tied to it for assistive technology and tests. */
export function FormField({ id, caption, className, children }: {
  id: string;
  caption: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <div className={joinClassNames(className)}>
      <label htmlFor={id} className={labelClass}>
        {caption}
      </label>
      {children}
    </div>
  );
}

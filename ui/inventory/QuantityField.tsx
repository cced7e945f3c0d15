import { useEffect, useState } from 'react';
import { fieldNumber } from './numbers';

interface QuantityFieldProps {
  value: number;
  onValue: (value: number) => void;
  label: string;
  className: string;
}

/**
 * A number field with any decimals that reports its number at each change (0 for an emptied or
 * unreadable field) while keeping what is being typed («-», «0.») on screen.
 */
export function QuantityField({ value, onValue, label, className }: QuantityFieldProps) {
  const [text, setText] = useState(() => String(value));
  // A value set from outside (a reset) replaces the typed text; the typed text's own value does not.
  useEffect(() => {
    setText((typed) => (fieldNumber(typed) === value ? typed : String(value)));
  }, [value]);
  return (
    <input
      type="number"
      step="any"
      aria-label={label}
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        onValue(fieldNumber(event.target.value));
      }}
      className={className}
    />
  );
}

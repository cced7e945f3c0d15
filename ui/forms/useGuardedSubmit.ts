import { useRef, useState, type FormEvent } from 'react';

/**
 * Form submit that runs the field checks first and lets one save run at a time:
 * state updates land after the next render, so the ref stops a second press in
 * the same instant.
 */
export function useGuardedSubmit(save: () => Promise<void>): {
  saving: boolean;
  submit: (event: FormEvent<HTMLFormElement>) => Promise<void>;
} {
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    const form = event.currentTarget;
    if (!form.checkValidity()) {
      form.reportValidity();
      return;
    }
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    try {
      await save();
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  }

  return { saving, submit };
}

import { INVOICE_FORMAT_STORAGE_KEY } from '../store/constants';
import type { InvoiceFormat } from '../store/types';

/** The remembered format: "THERMAL" or "A4" exactly as stored, "A4" for anything else or nothing. */
export function getDefaultInvoiceFormat(): InvoiceFormat {
  try {
    const stored = window.localStorage.getItem(INVOICE_FORMAT_STORAGE_KEY);
    return stored === 'THERMAL' ? 'THERMAL' : 'A4';
  } catch (error) {
    console.error('Lecture du format de facture mémorisé impossible :', error);
    return 'A4';
  }
}

/** Remembers the format, stored as its text unchanged. */
export function setDefaultInvoiceFormat(format: InvoiceFormat): void {
  window.localStorage.setItem(INVOICE_FORMAT_STORAGE_KEY, format);
}

/** Forgets the remembered format; it then reads "A4". */
export function clearDefaultInvoiceFormat(): void {
  window.localStorage.removeItem(INVOICE_FORMAT_STORAGE_KEY);
}

import { reviveDate } from './reviveDates';

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

/** A backup's export time in local time, «31/05/2024 14:05:07», or "date inconnue". */
export function backupDateText(exportedAt: unknown): string {
  const date = reviveDate(exportedAt);
  if (!(date instanceof Date)) return 'date inconnue';
  const day = `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${pad(date.getFullYear(), 4)}`;
  return `${day} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}`;
}

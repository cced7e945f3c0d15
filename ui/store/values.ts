// The two value terms that the upgrade steps and the backup's clean-up share.

/** Absent or null. */
export function isMissing(value: unknown): value is undefined | null {
  return value === undefined || value === null;
}

/**
 * Missing, false, the number 0 (either sign), not-a-number or the empty text. A date (even an
 * invalid one), a list (even an empty one) and a nested record are never unset.
 */
export function isUnset(value: unknown): boolean {
  return isMissing(value) || value === false || value === 0 || value === '' || Number.isNaN(value);
}

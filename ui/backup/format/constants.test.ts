import { describe, expect, it } from 'vitest';
import { BACKUP_FILE_STEM, sanitizeFileStem } from './constants';

describe('sanitizeFileStem', () => {
  it.each([
    ['Ma boutique (2)', 'Ma_boutique_2'],
    ['__x__', 'x'],
    ['   ', 'VELORANE'],
    ['', 'VELORANE'],
    [null, 'VELORANE'],
    ['Crème été', 'Cr_me_t'],
    ['../../etc/passwd', 'etc_passwd'],
    ['a-b_c', 'a-b_c'],
    [BACKUP_FILE_STEM, 'BOUTIQUE_COSMETIQUE'],
  ])('%j gives %j', (input, expected) => {
    expect(sanitizeFileStem(input)).toBe(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { BACKUP_TABLES } from './format/constants';
import { INVALID_BACKUP_MESSAGE, validateBackup } from './validateBackup';

const good = { appCode: 'VELORANE', backupVersion: 1, exportedAt: '2024-05-31T11:05:07.000Z', tables: {} };

describe('validateBackup', () => {
  it.each([
    ['nothing', undefined],
    ['null', null],
    ['false', false],
    ['zero', 0],
    ['the empty text', ''],
    ['a text', 'VELORANE'],
    ['a list', [good]],
    ['no appCode', { ...good, appCode: undefined }],
    ['another appCode', { ...good, appCode: 'velorane' }],
    ['an appCode list', { ...good, appCode: ['VELORANE'] }],
    ['the version as text', { ...good, backupVersion: '1' }],
    ['version 2', { ...good, backupVersion: 2 }],
    ['no version', { ...good, backupVersion: undefined }],
    ['no tables', { ...good, tables: undefined }],
    ['null tables', { ...good, tables: null }],
    ['tables false', { ...good, tables: false }],
    ['tables zero', { ...good, tables: 0 }],
    ['tables the empty text', { ...good, tables: '' }],
  ])('refuses %s', (_, content) => {
    expect(() => validateBackup(content)).toThrow(new Error(INVALID_BACKUP_MESSAGE));
  });

  it('takes a QUIRELMA file as its own and keeps only the known tables, as lists, in their order', () => {
    const product = { id: 3, name: 'Crème' };
    const backup = validateBackup({
      backupVersion: 1,
      appCode: 'QUIRELMA',
      tables: { personnel: 'none', other: [{ id: 1 }], products: [product], sales: { 0: {} } },
    });
    expect(Object.keys(backup)).toEqual(['appCode', 'backupVersion', 'tables']);
    expect(backup.appCode).toBe('VELORANE');
    expect(Object.keys(backup.tables)).toEqual([...BACKUP_TABLES]);
    expect(backup.tables.products).toEqual([product]);
    expect(Object.values(backup.tables).flat()).toEqual([product]);
  });

  it('keeps the export time as the file has it and accepts an empty list as tables', () => {
    expect(validateBackup({ ...good, tables: [] })).toMatchObject({ exportedAt: good.exportedAt });
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BackupFile } from '../backup/format/constants';
import { brivantoApp, installBridge, type BridgeFileResult } from './brivantoApp';
import { bodyText, fromUtf8, installFakeHost, refuse, removeFakeHost, utf8, type HostAnswer } from './fakeHost';

const FILTER = { name: 'Sauvegarde boutique cosmétique', extensions: ['qvbackup.json', 'json'] };
const PATH = 'C:\\Users\\Élise\\Documents\\ma sauvegarde.qvbackup.json';
const SAVED: BridgeFileResult = { ok: true, filePath: PATH, message: 'Sauvegarde enregistrée avec succès.' };
const SAVE_CANCELED: BridgeFileResult = { ok: false, canceled: true, message: 'Sauvegarde annulée.' };
const SAVE_FAILED: BridgeFileResult = { ok: false, message: 'Erreur pendant la sauvegarde.' };
const OPEN_CANCELED: BridgeFileResult = { ok: false, canceled: true, message: 'Restauration annulée.' };
const REFUSED: BridgeFileResult = { ok: false, message: 'Fichier de sauvegarde invalide ou incompatible.' };
const READ_FAILED: BridgeFileResult = { ok: false, message: 'Impossible de lire la sauvegarde.' };

const tables = (): BackupFile['tables'] =>
  ({ products: [{ id: 1, name: 'Crème', entryDate: new Date('2024-05-31T00:00:00.000Z') }] }) as never;

const answered = (value: unknown): HostAnswer => () => value;

afterEach(() => {
  removeFakeHost();
  vi.useRealTimers();
});

describe('saveBackupFile', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    // 01:30 in Madagascar on 31 May: still the 30th in UTC.
    vi.setSystemTime(new Date('2024-05-30T22:30:00.000Z'));
  });

  it('proposes the dated name, then writes the stamped copy taken after the dialog', async () => {
    const host = installFakeHost({
      'plugin:dialog|save': () => {
        vi.setSystemTime(new Date('2024-05-30T22:31:05.123Z'));
        return PATH;
      },
      'plugin:fs|write_text_file': answered(null),
    });
    // Keys out of the usual order and one missing: order kept, the missing key comes last.
    const given = { tables: tables(), exportedAt: '2001-01-01T00:00:00.000Z', appCode: 'QUIRELMA' };

    expect(await brivantoApp.saveBackupFile(given as unknown as BackupFile)).toStrictEqual(SAVED);

    expect(host.calls[0]).toStrictEqual({
      cmd: 'plugin:dialog|save',
      payload: {
        options: {
          title: 'Enregistrer la sauvegarde boutique cosmétique',
          defaultPath: 'BOUTIQUE_COSMETIQUE_sauvegarde_2024-05-30.qvbackup.json',
          filters: [FILTER],
        },
      },
    });
    const write = host.calls[1];
    expect(write.cmd).toBe('plugin:fs|write_text_file');
    expect(write.headers).toStrictEqual({ path: encodeURIComponent(PATH), options: '{}' });
    const bytes = write.payload as Uint8Array;
    expect([...bytes.slice(0, 3)]).not.toEqual([0xef, 0xbb, 0xbf]);
    const text = fromUtf8(bytes);
    expect(text).toBe(
      [
        '{',
        '  "tables": {',
        '    "products": [',
        '      {',
        '        "id": 1,',
        '        "name": "Crème",',
        '        "entryDate": "2024-05-31T00:00:00.000Z"',
        '      }',
        '    ]',
        '  },',
        '  "exportedAt": "2024-05-30T22:31:05.123Z",',
        '  "appCode": "VELORANE",',
        '  "backupVersion": 1',
        '}',
      ].join('\n'),
    );
    expect(host.calls).toHaveLength(2);
  });

  it('writes a backup longer than one piece in pieces that make the same text', async () => {
    const host = installFakeHost({ 'plugin:dialog|save': answered(PATH), 'plugin:fs|write_text_file': answered(null) });
    const logo = `data:image/png;base64,${'A'.repeat(9 << 20)}`;
    const backup = { appCode: 'VELORANE', backupVersion: 1, exportedAt: '', tables: { config: [{ id: 1, logo }] } };
    expect(await brivantoApp.saveBackupFile(backup as unknown as BackupFile)).toStrictEqual(SAVED);
    const write = host.calls[1];
    expect(write.pieces!.length).toBeGreaterThan(2);
    expect(bodyText(write)).toBe(JSON.stringify({ ...backup, exportedAt: '2024-05-30T22:30:00.000Z' }, null, 2));
  });

  const circular: Record<string, unknown> = {};
  circular.self = circular;

  it.each<[string, Record<string, HostAnswer>, unknown, BridgeFileResult, string[]]>([
    ['dialog closed', { 'plugin:dialog|save': answered(null) }, {}, SAVE_CANCELED, ['plugin:dialog|save']],
    ['empty path', { 'plugin:dialog|save': answered('') }, {}, SAVE_CANCELED, ['plugin:dialog|save']],
    ['dialog refused', { 'plugin:dialog|save': refuse('Command save not allowed by ACL') }, {}, SAVE_FAILED, ['plugin:dialog|save']],
    [
      'write refused by the host',
      { 'plugin:dialog|save': answered(PATH), 'plugin:fs|write_text_file': refuse(`forbidden path: ${PATH}`) },
      {},
      SAVE_FAILED,
      ['plugin:dialog|save', 'plugin:fs|write_text_file'],
    ],
    [
      'content that cannot be written as JSON',
      { 'plugin:dialog|save': answered(PATH), 'plugin:fs|write_text_file': answered(null) },
      { tables: circular },
      SAVE_FAILED,
      ['plugin:dialog|save'],
    ],
  ])('%s', async (_case, answers, backup, expected, commands) => {
    const host = installFakeHost(answers);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await brivantoApp.saveBackupFile(backup as BackupFile)).toStrictEqual(expected);
    expect(host.commands()).toStrictEqual(commands);
    expect(error).toHaveBeenCalledTimes(expected.canceled ? 0 : 1);
  });
});

describe('openBackupFile', () => {
  const valid = { appCode: 'VELORANE', backupVersion: 1, exportedAt: '2024-05-31T08:00:00.000Z', tables: { products: [] } };
  const file = (content: unknown): string => JSON.stringify(content);
  const readingBytes = (bytes: Uint8Array): Record<string, HostAnswer> => ({
    'plugin:dialog|open': answered(PATH),
    'plugin:fs|read_text_file': answered(bytes),
  });
  const reading = (text: string) => readingBytes(utf8(text));

  it('sends the open dialog record, then reads the chosen path', async () => {
    const host = installFakeHost(reading(file(valid)));
    expect(await brivantoApp.openBackupFile()).toStrictEqual({ ok: true, filePath: PATH, backup: valid });
    expect(host.calls).toStrictEqual([
      {
        cmd: 'plugin:dialog|open',
        payload: { options: { title: 'Choisir une sauvegarde boutique cosmétique', multiple: false, filters: [FILTER] } },
      },
      { cmd: 'plugin:fs|read_text_file', payload: { path: PATH } },
    ]);
  });

  it.each<[string, string, BridgeFileResult]>([
    ['QUIRELMA accepted', file({ ...valid, appCode: 'QUIRELMA' }), { ok: true, filePath: PATH, backup: { ...valid, appCode: 'QUIRELMA' } as never }],
    ['with a byte-order mark', `\uFEFF${file(valid)}`, { ok: true, filePath: PATH, backup: valid as never }],
    ['tables an empty list', file({ ...valid, tables: [] }), { ok: true, filePath: PATH, backup: { ...valid, tables: [] } as never }],
    ['tables an empty object', file({ ...valid, tables: {} }), { ok: true, filePath: PATH, backup: { ...valid, tables: {} } as never }],
    ['another appCode', file({ ...valid, appCode: 'AUTRE' }), REFUSED],
    ['no appCode', file({ ...valid, appCode: undefined }), REFUSED],
    ['backupVersion "1"', file({ ...valid, backupVersion: '1' }), REFUSED],
    ['backupVersion 2', file({ ...valid, backupVersion: 2 }), REFUSED],
    ['no tables', file({ ...valid, tables: undefined }), REFUSED],
    ['tables null', file({ ...valid, tables: null }), REFUSED],
    ['tables 0', file({ ...valid, tables: 0 }), REFUSED],
    ['tables ""', file({ ...valid, tables: '' }), REFUSED],
    ['null', 'null', REFUSED],
    ['false', 'false', REFUSED],
    ['0', '0', REFUSED],
    ['the empty text', '""', REFUSED],
    ['a list', '[]', REFUSED],
    ['a fault in its structure', '{"tables": ]', { ok: false, message: 'Le fichier n’est pas un JSON valide : « ] » inattendu à la position 11.' }],
    ['not JSON', 'pas du JSON', READ_FAILED],
    ['an empty file', '', READ_FAILED],
  ])('%s', async (_case, text, expected) => {
    installFakeHost(reading(text));
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await brivantoApp.openBackupFile()).toStrictEqual(expected);
    expect(error).toHaveBeenCalledTimes(expected.ok || expected.message === REFUSED.message ? 0 : 1);
  });

  it('reads malformed UTF-8 as replacement characters instead of failing', async () => {
    const bytes = utf8(file({ ...valid, exportedAt: 'XX' }));
    const at = bytes.indexOf(0x58); // the first "X"
    bytes[at] = 0xff;
    installFakeHost(readingBytes(bytes));
    const result = await brivantoApp.openBackupFile();
    expect(result.backup?.exportedAt).toBe('\uFFFDX');
  });

  it.each<[string, Record<string, HostAnswer>, BridgeFileResult, string[]]>([
    ['dialog closed', { 'plugin:dialog|open': answered(null) }, OPEN_CANCELED, ['plugin:dialog|open']],
    ['empty path', { 'plugin:dialog|open': answered('') }, OPEN_CANCELED, ['plugin:dialog|open']],
    ['a list of paths', { 'plugin:dialog|open': answered(['a.json', 'b.json']) }, OPEN_CANCELED, ['plugin:dialog|open']],
    ['dialog refused', { 'plugin:dialog|open': refuse('Command open not allowed by ACL') }, READ_FAILED, ['plugin:dialog|open']],
    [
      'read refused',
      { 'plugin:dialog|open': answered(PATH), 'plugin:fs|read_text_file': refuse(`forbidden path: ${PATH}`) },
      READ_FAILED,
      ['plugin:dialog|open', 'plugin:fs|read_text_file'],
    ],
  ])('%s', async (_case, answers, expected, commands) => {
    const host = installFakeHost(answers);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await brivantoApp.openBackupFile()).toStrictEqual(expected);
    expect(host.commands()).toStrictEqual(commands);
  });
});

describe('window members', () => {
  it('minimise, toggle then ask, close: all for the window named by the host', async () => {
    let maximized = false;
    const host = installFakeHost(
      {
        'plugin:window|minimize': answered(null),
        'plugin:window|toggle_maximize': () => {
          maximized = !maximized;
          return null;
        },
        'plugin:window|is_maximized': () => maximized,
        'plugin:window|close': answered(null),
      },
      'main',
    );
    await brivantoApp.minimizeWindow();
    expect(await brivantoApp.toggleMaximizeWindow()).toBe(true);
    expect(await brivantoApp.toggleMaximizeWindow()).toBe(false);
    await brivantoApp.closeWindow();
    const label = { label: 'main' };
    expect(host.calls).toStrictEqual(
      ['minimize', 'toggle_maximize', 'is_maximized', 'toggle_maximize', 'is_maximized', 'close'].map((name) => ({
        cmd: `plugin:window|${name}`,
        payload: label,
      })),
    );
  });

  it('passes a host refusal to the caller unchanged', async () => {
    installFakeHost({ 'plugin:window|minimize': refuse('Command minimize not allowed by ACL') });
    await expect(brivantoApp.minimizeWindow()).rejects.toBe('Command minimize not allowed by ACL');
  });
});

describe('resetAppData', () => {
  const openDatabase = (name: string): Promise<IDBDatabase> =>
    new Promise((resolve, reject) => {
      const request = indexedDB.open(name, 1);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });

  it('erases every database, even one held open, and both storages', async () => {
    (await openDatabase('Autre')).close();
    const held = await openDatabase('DravolinDb');
    held.onversionchange = null; // keeps the connection open: the deletion is blocked
    localStorage.setItem('brivanto-default-invoice-format', 'THERMAL');
    sessionStorage.setItem('x', '1');

    expect(await brivantoApp.resetAppData()).toStrictEqual({ ok: true });

    expect(localStorage.length).toBe(0);
    expect(sessionStorage.length).toBe(0);
    held.close();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(await indexedDB.databases()).toStrictEqual([]);
  });

  it.each<[string, unknown, string]>([
    ['an error of the page', new Error('Stockage indisponible'), 'Stockage indisponible'],
    ['a bare text', 'refus', 'Erreur reset'],
  ])('reports %s', async (_case, failure, message) => {
    vi.spyOn(indexedDB, 'databases').mockRejectedValue(failure);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await brivantoApp.resetAppData()).toStrictEqual({ ok: false, message });
  });
});

describe('installBridge', () => {
  it('does nothing outside the shell', () => {
    installBridge();
    expect(window.brivantoApp).toBeUndefined();
  });

  it('replaces an earlier object inside the shell', () => {
    installFakeHost({});
    window.brivantoApp = { platform: 'ancien' } as never;
    installBridge();
    expect(window.brivantoApp).toBe(brivantoApp);
  });

  it.each([
    ['Win32', 'Win32'],
    ['', 'velorane-shell'],
  ])('platform %j gives %j', async (reported, expected) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(reported);
    vi.resetModules();
    const fresh = await import('./brivantoApp');
    expect(fresh.brivantoApp.platform).toBe(expected);
  });
});

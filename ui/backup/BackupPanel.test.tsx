import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BridgeFileResult, BrivantoApp } from '../bridge/brivantoApp';
import { askConfirmation } from '../bridge/messages';
import { reloadApplication } from '../bridge/shell';
import { db, STORE_FAILED } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { BackupPanel } from './BackupPanel';
import { RELOAD_DELAY_MS } from './backupActions';
import { releaseReloadHold } from './reloadHold';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
vi.mock('../bridge/shell', () => ({ reloadApplication: vi.fn(), isDesktopShell: () => false }));
const ask = vi.mocked(askConfirmation);

const member = { firstName: 'Hery', lastName: 'Rabe', poste: 'Livreur', address: 'Ivato', createdAt: new Date() };
const EXPORTED = new Date(2024, 4, 31, 14, 5, 7);
const backupOf = (fields: object = {}) => ({
  appCode: 'QUIRELMA', backupVersion: 1, exportedAt: EXPORTED.toISOString(),
  tables: { personnel: [{ ...member, id: 5, lastName: 'Restauré' }] }, ...fields,
});

function installBridge(members: Partial<BrivantoApp>) {
  window.brivantoApp = members as BrivantoApp;
}

beforeEach(async () => {
  await resetSharedDatabase();
  await db.personnel.add(member);
  ask.mockResolvedValue(true);
});
afterEach(() => {
  delete window.brivantoApp;
  releaseReloadHold();
});

const create = () => screen.getByRole('button', { name: 'Créer une sauvegarde' });
const restore = () => screen.getByRole('button', { name: 'Restaurer une sauvegarde' });
const message = () => screen.findByRole('status');

describe('BackupPanel in the shell', () => {
  it.each<[string, BridgeFileResult | Error, string]>([
    ['saved', { ok: true, filePath: '/home/boutique/b.qvbackup.json', message: 'Sauvegarde enregistrée avec succès.' },
      'Sauvegarde enregistrée avec succès : /home/boutique/b.qvbackup.json.'],
    ['cancelled', { ok: false, canceled: true, message: 'Sauvegarde annulée.' }, 'Sauvegarde annulée.'],
    ['refused', { ok: false, message: 'Disque plein.' }, 'Disque plein.'],
    ['refused without a word', { ok: false, message: '' }, 'Sauvegarde impossible.'],
    ['rejected', new Error('Command save not allowed by ACL'), 'Command save not allowed by ACL'],
  ])('creates the backup of every table and reports it %s', async (_, answer, shown) => {
    const user = userEvent.setup();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const saveBackupFile = vi.fn((_backup: unknown) => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer)));
    installBridge({ saveBackupFile });
    render(<BackupPanel />);
    await user.click(create());
    expect(ask).toHaveBeenCalledWith('Voulez-vous créer une sauvegarde complète des données de l’application ?');
    expect(await message()).toHaveTextContent(shown);
    expect(saveBackupFile.mock.calls[0][0]).toMatchObject({ appCode: 'VELORANE', tables: { personnel: [{ id: 1, lastName: 'Rabe' }] } });
    expect(create()).toBeEnabled();
  });

  it('does nothing on No, and keeps both buttons disabled while the dialog is open', async () => {
    const user = userEvent.setup();
    let answer!: (result: BridgeFileResult) => void;
    const saveBackupFile = vi.fn(() => new Promise<BridgeFileResult>((resolve) => (answer = resolve)));
    installBridge({ saveBackupFile });
    render(<BackupPanel />);
    ask.mockResolvedValueOnce(false);
    await user.click(create());
    expect(saveBackupFile).not.toHaveBeenCalled();
    await user.click(create());
    await waitFor(() => expect(saveBackupFile).toHaveBeenCalled());
    expect(restore()).toBeDisabled();
    expect(create()).toBeDisabled();
    answer({ ok: false, canceled: true, message: 'Sauvegarde annulée.' });
    await waitFor(() => expect(restore()).toBeEnabled());
  });

  it('restores after a question naming the backup’s time, then stays busy and reloads 900 ms later', async () => {
    const user = userEvent.setup();
    installBridge({ openBackupFile: async () => ({ ok: true, filePath: '/b.json', backup: backupOf() as never }) });
    render(<BackupPanel />);
    // The clock starts before the click: on a busy machine the message may be found late, never early.
    const timers = vi.spyOn(globalThis, 'setTimeout');
    const clickedAt = Date.now();
    await user.click(restore());
    expect(await message()).toHaveTextContent('Restauration terminée. L’application va se recharger.');
    expect(ask).toHaveBeenCalledWith(
      'Restaurer la sauvegarde du 31/05/2024 14:05:07 ?\n\nAttention : les données actuelles seront remplacées par celles de cette sauvegarde.',
    );
    expect((await db.personnel.toArray()).map((row) => [row.id, row.lastName])).toEqual([[5, 'Restauré']]);
    expect(restore()).toBeDisabled();
    await waitFor(() => expect(reloadApplication).toHaveBeenCalledWith('restored'), { timeout: 2_000 });
    expect(Date.now() - clickedAt).toBeGreaterThanOrEqual(850);
    expect(timers.mock.calls.some(([, delay]) => delay === RELOAD_DELAY_MS)).toBe(true);
    timers.mockRestore();
    expect(create()).toBeDisabled();
  });

  it.each<[string, BridgeFileResult, string]>([
    ['the dialog closed', { ok: false, canceled: true, message: 'Restauration annulée.' }, 'Restauration annulée.'],
    ['a file the bridge refused', { ok: false, message: 'Fichier de sauvegarde invalide ou incompatible.' }, 'Fichier de sauvegarde invalide ou incompatible.'],
    ['a read failure without a word', { ok: false, message: '' }, 'Lecture de sauvegarde impossible.'],
    ['a file without tables', { ok: true, filePath: '/b.json', backup: backupOf({ tables: undefined }) as never }, 'Ce fichier n’est pas une sauvegarde boutique cosmétique valide.'],
    ['a row the store refuses', { ok: true, filePath: '/b.json', backup: backupOf({ tables: { shifts: [{ id: true }] } }) as never }, STORE_FAILED],
  ])('changes nothing for %s', async (_, result, shown) => {
    const user = userEvent.setup();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    installBridge({ openBackupFile: async () => result });
    render(<BackupPanel />);
    await user.click(restore());
    expect(await message()).toHaveTextContent(shown);
    expect((await db.personnel.toArray()).map((row) => row.lastName)).toEqual(['Rabe']);
    expect(restore()).toBeEnabled();
    expect(reloadApplication).not.toHaveBeenCalled();
  });

  it('asks about an unknown date, and leaves everything and the message line on No', async () => {
    const user = userEvent.setup();
    installBridge({ openBackupFile: async () => ({ ok: true, filePath: '/b.json', backup: backupOf({ exportedAt: undefined }) as never }) });
    ask.mockResolvedValueOnce(false);
    render(<BackupPanel />);
    await user.click(restore());
    await waitFor(() => expect(ask).toHaveBeenCalledWith(expect.stringMatching(/^Restaurer la sauvegarde du date inconnue \?\n\n/)));
    await waitFor(() => expect(restore()).toBeEnabled());
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    expect(await db.personnel.count()).toBe(1);
  });
});

describe('BackupPanel in a browser', () => {
  const chooser = () => screen.getByTestId('backup-file-chooser') as HTMLInputElement;
  const file = (text: string) => new File([text], 'b.qvbackup.json', { type: 'application/json' });

  it('downloads the backup as a JSON file named for the day', async () => {
    const user = userEvent.setup();
    const created: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => (created.push(blob), 'blob:backup'));
    URL.revokeObjectURL = vi.fn();
    const clicked = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      expect(this.download).toMatch(/^BOUTIQUE_COSMETIQUE_sauvegarde_\d{4}-\d{2}-\d{2}\.qvbackup\.json$/);
    });
    render(<BackupPanel />);
    await user.click(create());
    expect(await message()).toHaveTextContent('Sauvegarde téléchargée avec succès.');
    expect(clicked).toHaveBeenCalledTimes(1);
    expect(created[0].type).toBe('application/json');
    const text = await new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(created[0]);
    });
    expect(JSON.parse(text).tables.personnel).toHaveLength(1);
    await waitFor(() => expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:backup'));
  });

  it('shows the parser’s message for a file that is not JSON, and takes the same file again', async () => {
    const user = userEvent.setup();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<BackupPanel />);
    const picked = vi.spyOn(chooser(), 'click');
    await user.click(restore());
    expect(picked).toHaveBeenCalled();
    expect(restore()).toBeEnabled();
    await user.upload(chooser(), file('{ pas du JSON'));
    expect(await message()).toHaveTextContent(/JSON/);
    expect(chooser().value).toBe('');
    await user.upload(chooser(), file(`\uFEFF${JSON.stringify(backupOf())}`));
    await waitFor(() => expect(screen.getByRole('status')).toHaveTextContent('Restauration terminée.'));
    expect((await db.personnel.toArray()).map((row) => row.lastName)).toEqual(['Restauré']);
  });
});

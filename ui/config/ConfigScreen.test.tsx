import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation, showMessage } from '../bridge/messages';
import { reloadApplication } from '../bridge/shell';
import { releaseReloadHold } from '../backup/reloadHold';
import { resetDatabase } from '../backup/resetDatabase';
import { db, STORE_FAILED, type ShopConfig } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { ConfigScreen } from './ConfigScreen';
import { FIRST_RESET_QUESTION, LAST_RESET_QUESTION } from './eraseAllData';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
vi.mock('../bridge/shell', () => ({ reloadApplication: vi.fn(), isDesktopShell: () => false }));
vi.mock('../backup/resetDatabase', () => ({ resetDatabase: vi.fn() }));
const ask = vi.mocked(askConfirmation);

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});
afterEach(releaseReloadHold);

const field = (placeholder: string) => screen.getByPlaceholderText(placeholder);
const save = () => screen.getByRole('button', { name: 'Enregistrer la Configuration' });
const preview = () => screen.getByTestId('header-preview');
const config = (fields: Partial<ShopConfig> = {}): ShopConfig => ({
  shopName: 'Beauté Analamanga', shopAddress: 'Analakely', shopPhone: '034 00 000 00', shopNIF: '4000', shopSTAT: '4771',
  tvaPercentage: 20, currency: 'Ar', logo: '', ...fields,
});

describe('ConfigScreen', () => {
  it('stops at an empty required field, then adds the first record with any decimal VAT rate', async () => {
    const user = userEvent.setup();
    render(<ConfigScreen />);
    expect(preview()).toHaveTextContent('NOM DE VOTRE BOUTIQUE COSMÉTIQUEAdresse non configuréeTél: ---NIF: --- STAT: ---');
    await user.type(field('Ex: VELORANE'), 'Beauté');
    await user.click(save());
    expect(ask).not.toHaveBeenCalled();

    await user.type(field('+261 34 XX XXX XX'), '034');
    await user.type(field('Ex: Rue 123, Anosibe, Antananarivo'), '   ');
    await user.type(field('Ex: 20'), '5.555');
    expect(preview()).toHaveTextContent('BEAUTÉ');
    await user.click(save());
    expect(ask).toHaveBeenCalledWith('Voulez-vous enregistrer ces modifications de configuration ?');
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith('Configuration enregistrée avec succès !'));
    expect(await db.config.toArray()).toEqual([
      { id: 1, shopName: 'Beauté', shopAddress: '   ', shopPhone: '034', shopNIF: '', shopSTAT: '', tvaPercentage: 5.555, currency: 'Ar', logo: '' },
    ]);
    expect(preview()).not.toHaveTextContent('Adresse non configurée');
  });

  it('shows and rewrites the record of lowest id whole: a cleared VAT removes the rate, 0 stays 0', async () => {
    const user = userEvent.setup();
    await db.config.bulkAdd([config({ id: 4, logo: 'data:image/png;base64,AAAA' }), config({ id: 2, shopName: 'Premier' }), config({ id: 9 })]);
    render(<ConfigScreen />);
    await waitFor(() => expect(field('Ex: VELORANE')).toHaveValue('Premier'));
    expect(field('Ex: 20')).toHaveValue(20);
    expect(preview()).toHaveTextContent('PREMIERAnalakelyTél: 034 00 000 00NIF: 4000 STAT: 4771');
    await user.clear(field('Ex: 20'));
    await user.clear(screen.getAllByPlaceholderText('Facultatif')[0]);
    await user.click(save());
    await waitFor(async () => expect((await db.config.get(2))?.shopNIF).toBe(''));
    expect(await db.config.get(2)).not.toHaveProperty('tvaPercentage');
    await user.type(field('Ex: 20'), '0');
    await user.click(save());
    await waitFor(async () => expect((await db.config.get(2))?.tvaPercentage).toBe(0));
    expect((await db.config.bulkGet([4, 9])).map((row) => row?.shopName)).toEqual(['Beauté Analamanga', 'Beauté Analamanga']);
  });

  it('shows a picked logo at once and stores it only with the form', async () => {
    const user = userEvent.setup();
    await db.config.add(config());
    const { unmount } = render(<ConfigScreen />);
    await waitFor(() => expect(field('Ex: VELORANE')).toHaveValue('Beauté Analamanga'));
    const chooser = document.querySelector('input[type="file"]') as HTMLInputElement;
    await user.upload(chooser, new File([new Uint8Array([137, 80, 78, 71])], 'logo.png', { type: 'image/png' }));
    await waitFor(() => expect(screen.getByAltText('Logo')).toHaveAttribute('src', 'data:image/png;base64,iVBORw=='));
    unmount();
    expect((await db.config.get(1))?.logo).toBe('');
  });

  it('keeps the stored record and says so when the write fails', async () => {
    const user = userEvent.setup();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await db.config.add(config());
    render(<ConfigScreen />);
    await waitFor(() => expect(field('Ex: VELORANE')).toHaveValue('Beauté Analamanga'));
    vi.spyOn(db.config, 'put').mockRejectedValueOnce(new Error('refus'));
    await user.type(field('Ex: VELORANE'), ' 2');
    await user.click(save());
    await waitFor(() => expect(showMessage).toHaveBeenCalledWith("Erreur lors de l'enregistrement de la configuration."));
    expect(field('Ex: VELORANE')).toHaveValue('Beauté Analamanga 2');
    expect((await db.config.get(1))?.shopName).toBe('Beauté Analamanga');
  });
});

describe('the reset button', () => {
  const button = () => screen.getByRole('button', { name: /^Réinitialis/ });

  it.each([[[false]], [[true, false]]])('erases nothing when an answer is No (%j)', async (answers) => {
    const user = userEvent.setup();
    for (const answer of answers) ask.mockResolvedValueOnce(answer);
    render(<ConfigScreen />);
    await user.click(button());
    await waitFor(() => expect(ask).toHaveBeenCalledTimes(answers.length));
    expect(ask.mock.calls.map(([question]) => question)).toEqual([FIRST_RESET_QUESTION, LAST_RESET_QUESTION].slice(0, answers.length));
    expect(resetDatabase).not.toHaveBeenCalled();
    expect(button()).toHaveTextContent('Réinitialiser toutes les données');
    expect(button()).toBeEnabled();
  });

  it('after two Yes erases, announces and reloads, staying busy with the backup buttons', async () => {
    const user = userEvent.setup();
    vi.mocked(resetDatabase).mockResolvedValueOnce(undefined);
    render(<ConfigScreen />);
    await user.click(button());
    await waitFor(() => expect(reloadApplication).toHaveBeenCalledWith('reset'));
    expect(showMessage).toHaveBeenCalledWith("✅ Réinitialisation complète effectuée. L'application va redémarrer.");
    expect(button()).toHaveTextContent('Réinitialisation...');
    expect(button()).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Créer une sauvegarde' })).toBeDisabled();
  });

  it.each([
    ['its own words', new Error('La base locale est encore utilisée.'), 'La base locale est encore utilisée.'],
    [
      "French words for the engine's",
      new DOMException('Internal error opening backing store for indexedDB.open.', 'UnknownError'),
      STORE_FAILED,
    ],
  ])('shows a failure in %s and can be pressed again', async (_case, failure, words) => {
    const user = userEvent.setup();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let fail!: (error: Error) => void;
    vi.mocked(resetDatabase).mockReturnValueOnce(new Promise((_, reject) => (fail = reject)));
    render(<ConfigScreen />);
    await user.click(button());
    await waitFor(() => expect(button()).toHaveTextContent('Réinitialisation...'));
    expect(button()).toBeDisabled();
    await act(async () => fail(failure));
    expect(showMessage).toHaveBeenCalledWith(`Erreur lors de la réinitialisation : ${words}`);
    expect(vi.mocked(showMessage).mock.calls.join()).not.toMatch(/Error|backing store/);
    expect(button()).toBeEnabled();
    expect(reloadApplication).not.toHaveBeenCalled();
  });
});

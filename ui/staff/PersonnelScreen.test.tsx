import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { askConfirmation } from '../bridge/messages';
import { db, type PersonnelMember } from '../store';
import { resetSharedDatabase } from '../store/testing';
import { MEMBER_GONE_ERROR } from './personnel';
import { PersonnelScreen } from './PersonnelScreen';

vi.mock('../bridge/messages', () => ({ askConfirmation: vi.fn(), showMessage: vi.fn() }));
const ask = vi.mocked(askConfirmation);

const CREATED = new Date('2024-05-31T06:00:00.000Z');
const member = (fields: Partial<PersonnelMember>): PersonnelMember => ({
  firstName: 'Hery', lastName: 'Rabe', poste: 'Livreur', address: 'Ivato', createdAt: CREATED, ...fields,
});

beforeEach(async () => {
  await resetSharedDatabase();
  ask.mockResolvedValue(true);
});
afterEach(() => vi.useRealTimers());

const field = (placeholder: string) => screen.getByPlaceholderText(placeholder);
const rows = () => screen.queryAllByRole('row').slice(1);
const rowNames = () => rows().map((row) => within(row).getAllByRole('cell')[0].textContent);
const submitButton = () => screen.getByRole('button', { name: /^(Ajouter|Enregistrer)$/ });

async function shown(count: number) {
  await waitFor(() => expect(screen.getByText(`${count} membre(s) enregistré(s)`)).toBeInTheDocument());
}

describe('PersonnelScreen', () => {
  it('checks names then address before asking, and stores a new member trimmed, with the first role', async () => {
    const user = userEvent.setup();
    render(<PersonnelScreen />);
    expect(screen.getByText('Aucun membre enregistré')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Ajouter un membre' }));
    expect(field('Prénom')).toHaveFocus();
    await user.type(field('Prénom'), '   ');
    await user.type(field('Nom de famille'), '   ');
    await user.click(submitButton());
    expect(screen.getByRole('alert')).toHaveTextContent('Le prénom et le nom sont obligatoires.');
    await user.clear(field('Prénom'));
    await user.type(field('Prénom'), '  Hery ');
    await user.type(field('Nom de famille'), ' Rabe');
    await user.click(submitButton());
    expect(screen.getByRole('alert')).toHaveTextContent("L'adresse est obligatoire.");
    expect(ask).not.toHaveBeenCalled();

    await user.type(field('Adresse complète'), ' Ivato ');
    await user.type(field('Numéro CIN'), '   ');
    await user.click(submitButton());
    expect(ask).toHaveBeenCalledWith("Confirmer l'ajout de ce membre du personnel ?");
    await shown(1);
    await waitFor(() => expect(screen.getByRole('status')).toHaveTextContent('Enregistré avec succès.'));
    expect(screen.queryByPlaceholderText('Prénom')).not.toBeInTheDocument();
    const [stored] = await db.personnel.toArray();
    expect(stored).toEqual({ id: 1, firstName: 'Hery', lastName: 'Rabe', poste: 'Gérant / Propriétaire', address: 'Ivato', createdAt: expect.any(Date) });
    expect(within(rows()[0]).getAllByRole('cell').map((cell) => cell.textContent)).toEqual([
      'Rabe Hery', 'Gérant / Propriétaire', '—', '—', 'Ivato', 'ModifierSupprimer',
    ]);
  });

  it('writes nothing on No and keeps the form with its values', async () => {
    const user = userEvent.setup();
    ask.mockResolvedValue(false);
    render(<PersonnelScreen />);
    await user.click(screen.getByRole('button', { name: 'Ajouter un membre' }));
    await user.type(field('Prénom'), 'Hery');
    await user.type(field('Nom de famille'), 'Rabe');
    await user.type(field('Adresse complète'), 'Ivato');
    await user.click(submitButton());
    await waitFor(() => expect(ask).toHaveBeenCalled());
    expect(field('Prénom')).toHaveValue('Hery');
    expect(await db.personnel.count()).toBe(0);
  });

  it('edits the member chosen last, keeps its creation and removes an emptied CIN', async () => {
    const user = userEvent.setup();
    await db.personnel.bulkAdd([member({ firstName: 'Aina', lastName: 'Andria', cin: '101' }), member({ lastName: 'Zafy', cin: '202' })]);
    render(<PersonnelScreen />);
    await shown(2);
    await user.click(within(rows()[0]).getByRole('button', { name: 'Modifier' }));
    expect(field('Prénom')).toHaveValue('Aina');
    await user.type(field('Prénom'), 'x');
    await user.click(within(rows()[1]).getByRole('button', { name: 'Modifier' }));
    expect(screen.getByText('Modifier le membre')).toBeInTheDocument();
    expect(field('Prénom')).toHaveValue('Hery');
    expect(field('Prénom')).toHaveFocus();
    await user.clear(field('Numéro CIN'));
    await user.selectOptions(screen.getByRole('combobox'), 'Comptable');
    await user.click(submitButton());
    expect(ask).toHaveBeenCalledWith('Confirmer la modification ?');
    await waitFor(() => expect(screen.getByRole('status')).toHaveTextContent('Enregistré avec succès.'));
    expect(await db.personnel.toArray()).toEqual([
      { id: 1, ...member({ firstName: 'Aina', lastName: 'Andria', cin: '101' }) },
      { id: 2, ...member({ lastName: 'Zafy', poste: 'Comptable' }) },
    ]);
    await waitFor(() => expect(within(rows()[1]).getAllByRole('cell')[3]).toHaveTextContent('—'));
  });

  it('switches an open edit to an empty new member, and keeps a stored role outside the list', async () => {
    const user = userEvent.setup();
    await db.personnel.add(member({ poste: 'Esthéticienne' }));
    render(<PersonnelScreen />);
    await shown(1);
    await user.click(screen.getByRole('button', { name: 'Modifier' }));
    expect(screen.getByRole('combobox')).toHaveValue('Esthéticienne');
    await user.click(screen.getByRole('button', { name: 'Ajouter un membre' }));
    expect(screen.getByRole('heading', { name: 'Ajouter un membre' })).toBeInTheDocument();
    expect(field('Prénom')).toHaveValue('');
    expect(screen.getByRole('combobox')).toHaveValue('Gérant / Propriétaire');
    await user.click(within(screen.getByRole('banner')).getByRole('button', { name: 'Annuler' }));
    await user.click(screen.getByRole('button', { name: 'Modifier' }));
    await user.type(field('Adresse complète'), ' Nord');
    await user.click(submitButton());
    await waitFor(async () => expect((await db.personnel.get(1))?.address).toBe('Ivato Nord'));
    expect((await db.personnel.get(1))?.poste).toBe('Esthéticienne');
  });

  it('reports in French an edit whose member was deleted meanwhile, and writes nothing', async () => {
    const user = userEvent.setup();
    await db.personnel.add(member({}));
    render(<PersonnelScreen />);
    await shown(1);
    await user.click(screen.getByRole('button', { name: 'Modifier' }));
    await act(() => db.personnel.delete(1));
    await user.click(submitButton());
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent(MEMBER_GONE_ERROR));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    expect(await db.personnel.count()).toBe(0);
  });

  it('orders by last name as the locale does, accents and case aside', async () => {
    await db.personnel.bulkAdd([member({ lastName: 'Zo' }), member({ lastName: 'andry' }), member({ lastName: 'Élodie' })]);
    render(<PersonnelScreen />);
    await shown(3);
    expect(rowNames()).toEqual(['andry Hery', 'Élodie Hery', 'Zo Hery']);
  });

  it('deletes after a question naming the member in straight quotes, with a notice for 4 seconds', async () => {
    const user = userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
    await db.personnel.add(member({}));
    render(<PersonnelScreen />);
    await shown(1);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'], shouldAdvanceTime: true });
    await user.click(screen.getByRole('button', { name: 'Supprimer' }));
    expect(ask).toHaveBeenCalledWith('Supprimer "Hery Rabe" ? Cette action est irréversible.');
    await waitFor(() => expect(screen.getByRole('status')).toHaveTextContent('Membre supprimé.'));
    await shown(0);
    act(() => vi.advanceTimersByTime(3_900));
    expect(screen.getByRole('status')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(200));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, refuse, removeFakeHost, type HostAnswer } from './fakeHost';
import { askConfirmation, showMessage } from './messages';

afterEach(removeFakeHost);

describe('askConfirmation inside the shell', () => {
  it.each<[string, HostAnswer, boolean, number]>([
    ['Yes', () => 'Yes', true, 0],
    ['No', () => 'No', false, 0],
    ['Ok', () => 'Ok', false, 0],
    ['a refusal', refuse('Command message not allowed by ACL'), false, 1],
  ])('answered %s', async (_case, answer, expected, errorLines) => {
    const host = installFakeHost({ 'plugin:dialog|message': answer });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(await askConfirmation('Supprimer ce produit ?')).toBe(expected);
    expect(host.calls).toStrictEqual([
      { cmd: 'plugin:dialog|message', payload: { message: 'Supprimer ce produit ?', buttons: 'YesNo' } },
    ]);
    expect(error).toHaveBeenCalledTimes(errorLines);
  });
});

describe('askConfirmation outside the shell', () => {
  it.each([true, false])('takes the browser confirmation %s', async (answer) => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    expect(await askConfirmation('Continuer ?')).toBe(answer);
    expect(confirm).toHaveBeenCalledWith('Continuer ?');
  });
});

describe('showMessage', () => {
  it('hands the text to alert and returns at once, before the box is answered', () => {
    const host = installFakeHost({ 'plugin:dialog|message': () => new Promise(() => {}) });
    // What the host's page script puts in place of alert: send and never wait.
    const alert = vi.spyOn(window, 'alert').mockImplementation((text) => {
      void window.__VELORANE_HOST__?.invoke('plugin:dialog|message', { message: String(text) });
    });
    expect(showMessage('Produit enregistré.')).toBeUndefined();
    expect(alert).toHaveBeenCalledWith('Produit enregistré.');
    expect(host.commands()).toStrictEqual(['plugin:dialog|message']);
  });

  it('converts to text and never throws', () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {
      throw new Error('boîte impossible');
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => showMessage(42)).not.toThrow();
    expect(alert).toHaveBeenCalledWith('42');
    expect(error).toHaveBeenCalledTimes(1);
  });
});

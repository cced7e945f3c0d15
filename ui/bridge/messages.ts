import { isDesktopShell } from './shell';

/**
 * Shows a message box and returns at once. Inside the shell the host's page script has
 * already replaced `alert` by a non-blocking host message box; outside it is the browser's.
 */
export function showMessage(text: unknown): void {
  try {
    window.alert(String(text));
  } catch (error) {
    console.error('Affichage du message impossible :', error);
  }
}

/** Yes/no question the caller waits for; anything but an explicit yes counts as no. */
export async function askConfirmation(question: string): Promise<boolean> {
  try {
    if (!isDesktopShell()) return window.confirm(question) === true;
    const { message } = await import('./host/dialog');
    return (await message(question, { buttons: 'YesNo' })) === 'Yes';
  } catch (error) {
    console.error('Question de confirmation impossible :', error);
    return false;
  }
}

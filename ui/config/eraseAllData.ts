import { askConfirmation, showMessage } from '../bridge/messages';
import { reloadApplication } from '../bridge/shell';
import { holdUntilReload } from '../backup/reloadHold';
import { resetDatabase } from '../backup/resetDatabase';
import { db, storeFailureText, type ShopDatabase } from '../store';

export const FIRST_RESET_QUESTION =
  "⚠️ ATTENTION TOTALE : Vous allez effacer ABSOLUMENT TOUT — ventes, produits cosmétiques, stocks, contacts, dettes, recettes, comptes utilisateurs ET la configuration de la boutique cosmétique. L'app reviendra exactement à son état de première installation. Cette action est IRRÉVERSIBLE.";
export const LAST_RESET_QUESTION =
  "Dernière confirmation — remettre l'application à zéro total comme si elle n'avait jamais été utilisée ?";

/**
 * The reset button: two questions, then the erasing of every table and both key-value storages,
 * and a reload of the interface. `onStart` runs once both answers are yes. Answers whether the
 * data was erased; a failure is shown and answered as false.
 */
export async function eraseAllData(onStart: () => void, database: ShopDatabase = db): Promise<boolean> {
  if (!(await askConfirmation(FIRST_RESET_QUESTION))) return false;
  if (!(await askConfirmation(LAST_RESET_QUESTION))) return false;
  onStart();
  try {
    await resetDatabase(database);
  } catch (error) {
    console.error('Réinitialisation impossible :', error);
    showMessage(`Erreur lors de la réinitialisation : ${storeFailureText(error)}`);
    return false;
  }
  holdUntilReload();
  showMessage("✅ Réinitialisation complète effectuée. L'application va redémarrer.");
  reloadApplication('reset');
  return true;
}

import { askConfirmation, showMessage } from '../bridge/messages';
import { db, formatPlainNumber, writeTransaction, type ShopConfig, type ShopDatabase } from '../store';

/** The configuration form, all texts as typed. */
export interface ConfigForm {
  shopName: string;
  shopAddress: string;
  shopPhone: string;
  shopNIF: string;
  shopSTAT: string;
  tva: string;
  /** A data URL, or the empty text. */
  logo: string;
}

export const EMPTY_CONFIG_FORM: ConfigForm = {
  shopName: '',
  shopAddress: '',
  shopPhone: '',
  shopNIF: '',
  shopSTAT: '',
  tva: '',
  logo: '',
};

const textOrEmpty = (value: unknown): string => (typeof value === 'string' ? value : '');

/** The form as a stored record fills it; missing values show as empty fields. */
export function configFormOf(record: Partial<ShopConfig>): ConfigForm {
  const tva = record.tvaPercentage;
  return {
    shopName: textOrEmpty(record.shopName),
    shopAddress: textOrEmpty(record.shopAddress),
    shopPhone: textOrEmpty(record.shopPhone),
    shopNIF: textOrEmpty(record.shopNIF),
    shopSTAT: textOrEmpty(record.shopSTAT),
    tva: typeof tva === 'number' ? formatPlainNumber(tva) : '',
    logo: textOrEmpty(record.logo),
  };
}

/** The whole record to store: texts untrimmed, no VAT rate when the field is empty. */
export function configRecordOf(form: ConfigForm, id: number | undefined): ShopConfig {
  const record: ShopConfig = {
    shopName: form.shopName,
    shopAddress: form.shopAddress,
    shopPhone: form.shopPhone,
    shopNIF: form.shopNIF,
    shopSTAT: form.shopSTAT,
    currency: 'Ar',
    logo: form.logo,
  };
  if (form.tva !== '') record.tvaPercentage = Number(form.tva);
  if (id !== undefined) record.id = id;
  return record;
}

/**
 * The form's save, once its fields have passed their checks: asks first, then replaces the first
 * configuration record whole (`id` of the record shown), or adds it when there is none.
 */
export async function saveShopConfig(
  form: ConfigForm,
  id: number | undefined,
  database: ShopDatabase = db,
): Promise<'saved' | 'declined' | 'failed'> {
  if (!(await askConfirmation('Voulez-vous enregistrer ces modifications de configuration ?'))) return 'declined';
  try {
    await writeTransaction(['config'], () => database.config.put(configRecordOf(form, id)), database);
  } catch (error) {
    console.error('Enregistrement de la configuration impossible :', error);
    showMessage("Erreur lors de l'enregistrement de la configuration.");
    return 'failed';
  }
  showMessage('Configuration enregistrée avec succès !');
  return 'saved';
}

/** Reads a picked image whole as a data URL: its media type and its bytes in Base64. */
export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Lecture du fichier impossible.'));
    reader.readAsDataURL(file);
  });
}

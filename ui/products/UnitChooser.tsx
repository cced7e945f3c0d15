import { PRODUCT_UNITS, ProductUnit, type Product } from '../store';
import { collectCustomUnits, CUSTOM_UNIT_PREFIX, decodeUnitChoice, encodeUnitChoice, type UnitChoice } from './units';
import { FIELD_CLASSES, LabelledField } from '../forms/LabelledField';

export interface UnitChooserProps {
  /** Caption of the list; each form gives its own. */
  caption: string;
  value: UnitChoice;
  onChange: (choice: UnitChoice) => void;
  /** The live product list, absent while it loads. */
  products: readonly Product[] | undefined;
}

/**
 * The unit list of the product forms: the three built-in units, then the custom labels of the
 * products and the one being typed. "autre" shows the required label field.
 */
export function UnitChooser({ caption, value, onChange, products }: UnitChooserProps) {
  const customLabels = collectCustomUnits(products, value.label);
  const customValues = customLabels.map((label) => CUSTOM_UNIT_PREFIX + label);
  const selected = shownChoice(encodeUnitChoice(value.unit, value.label), customValues);

  return (
    <>
      <LabelledField look="compact" caption={caption}>
        <select
          className={FIELD_CLASSES.compact}
          value={selected}
          onChange={(event) => onChange(decodeUnitChoice(event.target.value))}
        >
          {PRODUCT_UNITS.map((unit) => (
            <option key={unit} value={unit}>
              {unit.toUpperCase()}
            </option>
          ))}
          {customLabels.map((label, index) => (
            <option key={customValues[index]} value={customValues[index]}>
              {label}
            </option>
          ))}
        </select>
      </LabelledField>
      {value.unit === ProductUnit.OTHER && (
        <LabelledField look="compact" caption="Précisez l'unité">
          <input
            type="text"
            required
            className={FIELD_CLASSES.compact}
            placeholder="Ex: Flacon, tube, pot, boîte"
            value={value.label}
            onChange={(event) => onChange({ unit: ProductUnit.OTHER, label: event.target.value })}
          />
        </LabelledField>
      )}
    </>
  );
}

// The typed label may match no entry: a reserved word («sachet» typed under "autre"), or a known
// label in another letter case. The list then shows the known label, else « AUTRE », so it never
// looks empty; the form state is left as typed.
function shownChoice(choice: string, customValues: readonly string[]): string {
  if (!choice.startsWith(CUSTOM_UNIT_PREFIX) || customValues.includes(choice)) return choice;
  const key = choice.toLowerCase();
  return customValues.find((entry) => entry.toLowerCase() === key) ?? ProductUnit.OTHER;
}

// The product forms' look, now that of the shared compact labelled field.
import { CAPTION_CLASSES, FIELD_CLASSES } from '../forms/LabelledField';

export const labelClass = CAPTION_CLASSES.compact;
export const fieldClass = FIELD_CLASSES.compact;

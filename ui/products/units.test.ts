import { describe, expect, it } from 'vitest';
import { ProductUnit } from '../store';
import {
  collectCustomUnits,
  CUSTOM_UNIT_PREFIX,
  decodeUnitChoice,
  encodeUnitChoice,
  normalizeUnitLabel,
  resolveUnit,
  unitLabel,
} from './units';

const custom = (otherUnit?: string) => ({ unit: ProductUnit.OTHER, otherUnit });

describe('normalizeUnitLabel', () => {
  it.each([
    ['  Flacon   100  ml ', 'Flacon 100 ml'],
    ['\tTube\n\u00a0 pot\u2003', 'Tube pot'],
    ['   ', ''],
    [undefined, ''],
  ])('%j gives %j', (input, expected) => {
    expect(normalizeUnitLabel(input)).toBe(expected);
  });
});

describe('collectCustomUnits', () => {
  it('merges labels by letter case, keeps the first form, sorts ignoring accents and case', () => {
    const products = ['Flacon', 'flacon', 'boîte', 'Ampoule', 'étui'].map(custom);
    expect(collectCustomUnits(products, '  Tube ')).toEqual(['Ampoule', 'boîte', 'étui', 'Flacon', 'Tube']);
  });

  it('never offers reserved words, empty labels or labels of products in a built-in unit', () => {
    const products = [
      custom('pièce'),
      custom('Sachet'),
      custom('AUTRE'),
      custom('   '),
      custom(undefined),
      { unit: ProductUnit.SACHET, otherUnit: 'Pot' },
    ];
    expect(collectCustomUnits(products, 'autre')).toEqual([]);
    expect(collectCustomUnits(undefined, 'Pot')).toEqual(['Pot']);
  });

  it('keeps collation ties in the order met', () => {
    // Accents are not folded when merging, only when sorting.
    expect(collectCustomUnits([custom('Eté'), custom('ete')], '')).toEqual(['Eté', 'ete']);
    expect(collectCustomUnits([custom('ete'), custom('Eté')], '')).toEqual(['ete', 'Eté']);
  });
});

describe('unit choices', () => {
  it.each([
    [ProductUnit.OTHER, '  Flacon  ', `${CUSTOM_UNIT_PREFIX}Flacon`],
    [ProductUnit.OTHER, '  ', ProductUnit.OTHER],
    [ProductUnit.SACHET, 'Flacon', ProductUnit.SACHET],
  ])('encodeUnitChoice(%j, %j) is %j', (unit, label, expected) => {
    expect(encodeUnitChoice(unit, label)).toBe(expected);
  });

  it.each([
    [`${CUSTOM_UNIT_PREFIX} Pot `, { unit: ProductUnit.OTHER, label: ' Pot ' }],
    [CUSTOM_UNIT_PREFIX, { unit: ProductUnit.OTHER, label: '' }],
    [ProductUnit.OTHER, { unit: ProductUnit.OTHER, label: '' }],
    [ProductUnit.UNIT, { unit: ProductUnit.UNIT, label: '' }],
  ])('decodeUnitChoice(%j)', (value, expected) => {
    expect(decodeUnitChoice(value)).toEqual(expected);
  });
});

describe('resolveUnit', () => {
  it.each([
    [ProductUnit.OTHER, 'sachet', { unit: ProductUnit.SACHET }],
    [ProductUnit.OTHER, ' PIÈCE ', { unit: ProductUnit.UNIT }],
    [ProductUnit.OTHER, 'Piece', { unit: ProductUnit.OTHER, otherUnit: 'Piece' }],
    [ProductUnit.OTHER, 'Autre', { unit: ProductUnit.OTHER, otherUnit: 'Autre' }],
    [ProductUnit.OTHER, '   ', { unit: ProductUnit.OTHER }],
    [ProductUnit.OTHER, ' Flacon   100 ml', { unit: ProductUnit.OTHER, otherUnit: 'Flacon 100 ml' }],
    [ProductUnit.UNIT, 'Flacon', { unit: ProductUnit.UNIT }],
  ])('%j with %j', (unit, label, expected) => {
    expect(resolveUnit(unit, label)).toEqual(expected);
  });
});

describe('unitLabel', () => {
  it.each([
    [ProductUnit.OTHER, undefined, 'autre'],
    [ProductUnit.OTHER, '', 'autre'],
    [ProductUnit.OTHER, 'flacon', 'flacon'],
    [ProductUnit.SACHET, 'Flacon', 'SACHET'],
    [ProductUnit.UNIT, undefined, 'PIÈCE'],
  ])('%j / %j is %j', (unit, otherUnit, expected) => {
    expect(unitLabel(unit, otherUnit)).toBe(expected);
  });
});

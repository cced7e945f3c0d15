// Every screen the benchmark runs, in the order of the run. A new screen adds its module here.
import type { ScreenBench } from '../bench';
import { contactsBench } from './contacts';
import { dashboardBench } from './dashboard';
import { debtsBench } from './debts';
import { inventoryBench } from './inventory';
import { journalBench } from './journal';
import { productsBench } from './products';
import { salesBench } from './sales';
import { shiftBench } from './shift';

export const SCREENS: readonly ScreenBench[] = [dashboardBench, shiftBench, contactsBench, productsBench, journalBench, debtsBench, inventoryBench, salesBench];

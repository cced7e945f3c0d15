import type { ComponentType } from 'react';
import type { TabId } from '../store';
import { ProductsScreen } from '../products/ProductsScreen';
import { ContactsScreen } from '../contacts/ContactsScreen';
import { AccountingScreen } from '../cash/AccountingScreen';
import { ShiftScreen } from '../cash/ShiftScreen';
import { PosScreen } from '../sales/PosScreen';
import { DashboardScreen, type DashboardScreenProps } from '../dashboard/DashboardScreen';
import { InventoryScreen } from '../inventory/InventoryScreen';
import { ConfigScreen } from '../config/ConfigScreen';
import { PersonnelScreen } from '../staff/PersonnelScreen';
import { CreditsScreen } from '../debts/CreditsScreen';

export type ScreenMap = { dashboard: ComponentType<DashboardScreenProps> } & {
  [K in Exclude<TabId, 'dashboard'>]: ComponentType;
};

/** The screen shown for each tab. */
export const SCREENS: ScreenMap = {
  dashboard: DashboardScreen,
  config: ConfigScreen,
  personnel: PersonnelScreen,
  contacts: ContactsScreen,
  products: ProductsScreen,
  shift: ShiftScreen,
  pos: PosScreen,
  credits: CreditsScreen,
  accounting: AccountingScreen,
  inventory: InventoryScreen,
};

import type { ComponentType } from 'react';
import type { TabId } from '../store';
import { ProductsScreen } from '../products/ProductsScreen';
import { ContactsScreen } from '../contacts/ContactsScreen';
import { AccountingScreen } from '../cash/AccountingScreen';
import { ShiftScreen } from '../cash/ShiftScreen';
import { ConfigScreen } from '../config/ConfigScreen';
import { PersonnelScreen } from '../staff/PersonnelScreen';
import { CreditsScreen } from '../debts/CreditsScreen';

/** The dashboard is the only screen that can send the user to another tab. */
export interface DashboardScreenProps {
  onNavigate: (tab: TabId) => void;
}

export type ScreenMap = { dashboard: ComponentType<DashboardScreenProps> } & {
  [K in Exclude<TabId, 'dashboard'>]: ComponentType;
};

// Stand-in for a screen that is not wired in yet: an empty region, so the frame
// around it can be built and looked at on its own.
function placeholderScreen<P extends object = object>(tab: TabId): ComponentType<P> {
  function PlaceholderScreen(_props: P) {
    return <div data-screen-placeholder={tab} className="min-h-[1px]" />;
  }
  PlaceholderScreen.displayName = `PlaceholderScreen(${tab})`;
  return PlaceholderScreen;
}

/**
 * The screen shown for each tab. Each screen module replaces its own line here
 * (e.g. `products: ProductsScreen,`) with its import at the top.
 */
export const SCREENS: ScreenMap = {
  dashboard: placeholderScreen<DashboardScreenProps>('dashboard'),
  config: ConfigScreen,
  personnel: PersonnelScreen,
  contacts: ContactsScreen,
  products: ProductsScreen,
  shift: ShiftScreen,
  pos: placeholderScreen('pos'),
  credits: CreditsScreen,
  accounting: AccountingScreen,
  inventory: placeholderScreen('inventory'),
};

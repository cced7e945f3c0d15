import {
  ChartColumn,
  ClipboardList,
  CreditCard,
  History,
  LayoutDashboard,
  Package,
  Settings,
  ShoppingCart,
  UserCog,
  Users,
  type LucideIcon,
} from 'lucide-react';
import type { TabId } from '../store';

export interface NavTab {
  id: TabId;
  label: string;
  icon: LucideIcon;
}

/** The ten tabs, in the order of the bottom bar's buttons. */
export const NAV_TABS: readonly NavTab[] = [
  { id: 'dashboard', label: 'ACCEUIL', icon: LayoutDashboard },
  { id: 'config', label: 'Configuration', icon: Settings },
  { id: 'personnel', label: 'Personnel', icon: UserCog },
  { id: 'contacts', label: 'Clients & Fournisseurs', icon: Users },
  { id: 'products', label: 'Produits cosmétiques', icon: Package },
  { id: 'shift', label: 'Recette', icon: History },
  { id: 'pos', label: 'Vente rapide', icon: ShoppingCart },
  { id: 'credits', label: 'Dettes', icon: CreditCard },
  { id: 'accounting', label: 'Comptabilité', icon: ChartColumn },
  { id: 'inventory', label: 'Inventaire', icon: ClipboardList },
];

/** Period of the frame's minute tick, which keeps the overdue-debt alerts current. */
export const OVERDUE_RECHECK_INTERVAL_MS = 60_000;

/** The roles of the staff register, in list order; the first is a new member's default. */
export const PERSONNEL_ROLES = [
  'Gérant / Propriétaire',
  'Caissier / Caissière',
  'Gestionnaire de stock',
  'Vendeur / Vendeuse',
  'Comptable',
  'Livreur',
  'Autre',
] as const;

export type PersonnelRole = (typeof PERSONNEL_ROLES)[number];

const ROLE_BADGE: Record<PersonnelRole, string> = {
  'Gérant / Propriétaire': 'bg-purple-100 text-purple-800',
  'Caissier / Caissière': 'bg-emerald-100 text-emerald-800',
  'Gestionnaire de stock': 'bg-amber-100 text-amber-800',
  'Vendeur / Vendeuse': 'bg-orange-100 text-orange-800',
  Comptable: 'bg-sky-100 text-sky-800',
  Livreur: 'bg-teal-100 text-teal-800',
  Autre: 'bg-slate-200 text-slate-700',
};

/** The colours of a role's badge; a text outside the list gets the neutral grey. */
export function roleBadgeClass(poste: unknown): string {
  return ROLE_BADGE[poste as PersonnelRole] ?? 'bg-gray-100 text-gray-600';
}

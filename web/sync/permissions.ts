// What a role lets the user do with the items of a shared profile.

import type { Role } from './roles';

export interface Permissions {
  /** May add, change and delete records. */
  duzenle: boolean;
  /** May record payments. */
  ode: boolean;
  /** The role; null for none. */
  rol: Role | null;
}

/**
 * No role (a profile that is not shared, or sync off), "sahip" and
 * "duzenleyici" may do everything; "muhasebeci" only records payments;
 * "goruntuleyici" nothing.
 */
export function permissionsOf(rol: Role | null | undefined): Permissions {
  const role = rol ?? null;
  if (role === null || role === 'sahip' || role === 'duzenleyici') return { duzenle: true, ode: true, rol: role };
  if (role === 'muhasebeci') return { duzenle: false, ode: true, rol: role };
  return { duzenle: false, ode: false, rol: role };
}

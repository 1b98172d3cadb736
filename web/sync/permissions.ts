// What a role lets the user do with the items of a shared profile.

import { roleMayWrite, roleWritesAll, type Role } from './roles';

export interface Permissions {
  /** May add, change and delete records. */
  duzenle: boolean;
  /** May record payments. */
  ode: boolean;
  /** The role; null for none. */
  rol: Role | null;
}

/**
 * No role (a profile that is not shared, or sync off) may do everything; a
 * role edits when it writes every entity and pays when it writes payments.
 */
export function permissionsOf(rol: Role | null | undefined): Permissions {
  const role = rol ?? null;
  if (role === null) return { duzenle: true, ode: true, rol: role };
  return { duzenle: roleWritesAll(role), ode: roleMayWrite(role, 'payments'), rol: role };
}

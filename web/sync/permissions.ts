// What a role lets the user do with the items of a shared profile.

export interface Permissions {
  /** May add, change and delete records. */
  duzenle: boolean;
  /** May record payments. */
  ode: boolean;
  /** The role; null for none. */
  rol: string | null;
}

/**
 * No role (a profile that is not shared, or sync off), "sahip" and
 * "duzenleyici" may do everything; "muhasebeci" only records payments; any
 * other role, "goruntuleyici" or one this version does not know, nothing.
 */
export function permissionsOf(rol: string | null | undefined): Permissions {
  const role = rol ?? null;
  if (role === null || role === 'sahip' || role === 'duzenleyici') return { duzenle: true, ode: true, rol: role };
  if (role === 'muhasebeci') return { duzenle: false, ode: true, rol: role };
  return { duzenle: false, ode: false, rol: role };
}

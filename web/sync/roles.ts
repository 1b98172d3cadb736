// The roles a member holds in a unit, their names and what each may write.
// The backend keeps its own copy (src/server/rest/tables/roles.h);
// fixtures/roles.json holds the one table both are tested against.

export type Role = 'sahip' | 'duzenleyici' | 'muhasebeci' | 'goruntuleyici';

export const roleLabels: Readonly<Record<Role, string>> = {
  sahip: 'Yönetici',
  duzenleyici: 'Düzenleyici',
  muhasebeci: 'Muhasebeci',
  goruntuleyici: 'Görüntüleyici',
};

/** The entities each role may write: all of them, or those listed. */
const roleWrites: Readonly<Record<Role, 'hepsi' | readonly string[]>> = {
  sahip: 'hepsi',
  duzenleyici: 'hepsi',
  muhasebeci: ['payments'],
  goruntuleyici: [],
};

export function isRole(value: unknown): value is Role {
  return typeof value === 'string' && Object.hasOwn(roleLabels, value);
}

/** Whether a role may write records of the entity. An unknown role writes nothing. */
export function roleMayWrite(role: string, entity: string): boolean {
  if (!isRole(role)) return false;
  const writes = roleWrites[role];
  return writes === 'hepsi' || writes.includes(entity);
}

/** Whether a role may write records of every entity. */
export function roleWritesAll(role: Role): boolean {
  return roleWrites[role] === 'hepsi';
}

// The roles a member holds in a unit, their names and what each may write.

export type Role = 'sahip' | 'duzenleyici' | 'muhasebeci' | 'goruntuleyici';

export const roleLabels: Readonly<Record<Role, string>> = {
  sahip: 'Yönetici',
  duzenleyici: 'Düzenleyici',
  muhasebeci: 'Muhasebeci',
  goruntuleyici: 'Görüntüleyici',
};

export function isRole(value: unknown): value is Role {
  return typeof value === 'string' && Object.hasOwn(roleLabels, value);
}

/** Whether a role may write records of the entity. An unknown role writes nothing. */
export function roleMayWrite(role: string, entity: string): boolean {
  if (role === 'sahip' || role === 'duzenleyici') return true;
  return role === 'muhasebeci' && entity === 'payments';
}

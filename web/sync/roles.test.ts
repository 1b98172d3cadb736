import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { permissionsOf } from './permissions';
import { isRole, roleLabels, roleMayWrite, type Role } from './roles';

// The same table the backend's tests read: the two copies cannot drift.
const rows: { rol: Role; ad: string; yazar: 'hepsi' | string[] }[] = JSON.parse(
  readFileSync(new URL('../../fixtures/roles.json', import.meta.url), 'utf8'),
);
const entities = ['payments', 'sources', 'obligations', 'labels', 'owners'];
const writes = (row: (typeof rows)[number], entity: string) => row.yazar === 'hepsi' || row.yazar.includes(entity);

describe('roles', () => {
  it('are the roles of the shared table, with their names', () => {
    expect(Object.keys(roleLabels)).toEqual(rows.map((row) => row.rol));
    for (const row of rows) expect(roleLabels[row.rol]).toBe(row.ad);
  });

  it.each(rows)('$rol writes what the shared table says, and has the rights that follow', (row) => {
    expect(isRole(row.rol)).toBe(true);
    for (const entity of entities) expect(roleMayWrite(row.rol, entity), entity).toBe(writes(row, entity));
    expect(permissionsOf(row.rol)).toEqual({
      duzenle: entities.every((entity) => writes(row, entity)),
      ode: writes(row, 'payments'),
      rol: row.rol,
    });
  });

  it('gives an unknown role nothing to write, and no role every right', () => {
    for (const role of ['bilinmeyen', '', 'Sahip', 'constructor']) {
      expect(isRole(role)).toBe(false);
      expect(roleMayWrite(role, 'payments')).toBe(false);
    }
    expect(permissionsOf(null)).toEqual({ duzenle: true, ode: true, rol: null });
  });
});

import { describe, expect, it } from 'vitest';
import { FakeBackend } from '../test-support/fake-backend';
import { P, uuid } from '../test-support/sync-world';
import { changeMemberRole, invalidEmailText, inviteMember, isEmailAddress, listMembers } from './members';

const owner = { id: uuid(1), eposta: 'sahip@example.com' };

describe('members', () => {
  it('are listed in the order they were added, each with its state and whether it is the user', async () => {
    const backend = new FakeBackend();
    const client = backend.client(owner);
    backend.tables.uyelikler!.push(
      { birim: P, eposta: 'sahip@example.com', kullanici: owner.id, rol: 'sahip', sarili_anahtar: 'v1.x', anahtar_surumu: 1, olusturma: 1 },
      { birim: uuid(9), eposta: 'baska@example.com', kullanici: uuid(3), rol: 'sahip', sarili_anahtar: 'v1.y', anahtar_surumu: 1, olusturma: 2 },
    );
    await inviteMember(client, P, '  Davetli@Example.com ', 'muhasebeci');
    await inviteMember(client, P, 'katilan@example.com', 'goruntuleyici');
    backend.tables.uyelikler!.find((m) => m.eposta === 'katilan@example.com')!.kullanici = uuid(2);
    await changeMemberRole(client, P, 'KATILAN@example.com', 'duzenleyici');
    expect(await listMembers(client, P)).toEqual([
      { eposta: 'sahip@example.com', rol: 'sahip', durum: 'etkin', ben: true },
      { eposta: 'davetli@example.com', rol: 'muhasebeci', durum: 'davetli', ben: false },
      { eposta: 'katilan@example.com', rol: 'duzenleyici', durum: 'anahtar_bekliyor', ben: false },
    ]);
    expect(backend.tables.uyelikler!.find((m) => m.eposta === 'davetli@example.com')).toMatchObject({ davet_eden: owner.id, kullanici: null });
  });

  it.each([
    ['ayse@example.com', true],
    ['a.b+c@alt.example.com.tr', true],
    ['ayse@example', false],
    ['ayse@.com', false],
    ['ayse@example.', false],
    ['ay se@example.com', false],
    ['ayse@@example.com', false],
    ['@example.com', false],
    ['', false],
  ])('%j is an address: %s', (address, valid) => {
    expect(isEmailAddress(address)).toBe(valid);
  });

  it('an invalid address is refused before anything is sent', async () => {
    const backend = new FakeBackend();
    await expect(inviteMember(backend.client(owner), P, 'ayse@example', 'muhasebeci')).rejects.toThrow(invalidEmailText);
    expect(backend.calls).toEqual([]);
  });
});


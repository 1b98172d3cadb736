// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SunucuHatasi } from '../../sync/backend/sunucu-hatasi';
import { inviteMember } from '../../sync/members';
import type { SyncContextValue } from '../../sync/sync-context';
import type { SyncState } from '../../sync/sync-state';
import { drawWithSync, type SheetWorld } from '../../test-support/sync-context-world';
import { join, P, person, sharedWorld, type Device, type World } from '../../test-support/sync-world';
import { MembersPanel } from './members-panel';

let shared: World;
let world: SheetWorld;

beforeEach(async () => {
  shared = await sharedWorld();
  // One invitation nobody has answered, and one member who signed in but has no key yet.
  await inviteMember(shared.owner.client, P, 'davetli@example.com', 'muhasebeci');
  const late = await person(shared.backend, 'gec');
  await inviteMember(shared.owner.client, P, late.user.eposta, 'duzenleyici');
  join(shared.backend, late);
});
afterEach(() => world?.close());

/** The sync context of a device, with the role its sync state gives it. */
function contextOf(d: Device, changes: Partial<SyncContextValue> = {}): Partial<SyncContextValue> {
  return {
    ist: d.client,
    oturum: { access_token: 'a', refresh_token: 'r', expires_at: 4e9, kullanici: d.person.user },
    durum: d.durum,
    hal: 'hazir',
    rolOf: (id) => (Object.hasOwn(d.durum.birimler, id) ? d.durum.birimler[id]!.rol : null),
    durumuYaz: vi.fn(async () => {}),
    simdiEsitle: vi.fn(async () => {}),
    ...changes,
  };
}

async function draw(d: Device, changes: Partial<SyncContextValue> = {}) {
  world = await drawWithSync(<MembersPanel sahip={P} ad="Ev" renk={null} />, contextOf(d, changes));
  await world.settle();
}

const memberLoads = (d: Device) => shared.backend.calls.filter((c) => c.user === d.person.user.eposta && c.method === 'GET' && c.table === 'uyelikler').length;

/** Each row: the e-mail text, the state tag, and the role as a choice ("select:<key>") or a label. */
function rows(): string[][] {
  return [...world.root.querySelectorAll('.py-liste li')].map((li) => {
    const select = li.querySelector('select');
    return [
      li.querySelector('.py-eposta')!.textContent!,
      li.querySelector('.py-durum-etiket')!.textContent!,
      select ? `select:${select.value} (${select.getAttribute('aria-label')})` : li.querySelector('.py-rol')!.textContent!,
    ];
  });
}

const rowSelect = (eposta: string) => world.root.querySelector<HTMLSelectElement>(`select[aria-label="${eposta} rolü"]`)!;
const inviteField = () => world.root.querySelector<HTMLInputElement>('input[aria-label="Ev için davet e-postası"]')!;

describe('MembersPanel', () => {
  it('reads the list once the role is known and after each completed pass, never on other renders', async () => {
    const { owner } = shared;
    shared.backend.calls.length = 0;
    await draw(owner, { rolOf: () => null });
    expect(world.text('.py-rol')).toBe('Eşitleniyor');
    expect(world.root.querySelector('.py-liste')).toBeNull();
    expect(memberLoads(owner)).toBe(0);

    await world.setSync({ rolOf: contextOf(owner).rolOf });
    await world.settle();
    expect(world.text('.py-rol')).toBe('Rolün: Yönetici');
    expect(memberLoads(owner)).toBe(1);

    await world.setSync({ hal: 'esitleniyor' });
    await world.setSync({ hal: 'hazir', hata: null });
    await world.settle();
    expect(memberLoads(owner)).toBe(1);

    const after: SyncState = { ...owner.durum, son_esitleme: '2026-03-15T10:00:00.000Z' };
    await world.setSync({ durum: after });
    await world.settle();
    expect(memberLoads(owner)).toBe(2);
  });

  it('an owner sees every member in order of joining, with a role choice for the others', async () => {
    await draw(shared.owner);
    expect(rows()).toEqual([
      ['sahip@example.com (sen)', 'Etkin', 'Yönetici'],
      ['editor@example.com', 'Etkin', 'select:duzenleyici (editor@example.com rolü)'],
      ['accountant@example.com', 'Etkin', 'select:muhasebeci (accountant@example.com rolü)'],
      ['viewer@example.com', 'Etkin', 'select:goruntuleyici (viewer@example.com rolü)'],
      ['davetli@example.com', 'Davet gönderildi', 'select:muhasebeci (davetli@example.com rolü)'],
      ['gec@example.com', 'Giriş yaptı, anahtar bekliyor', 'select:duzenleyici (gec@example.com rolü)'],
    ]);
    expect([...rowSelect('editor@example.com').options].map((o) => o.textContent)).toEqual(['Yönetici', 'Düzenleyici', 'Görüntüleyici', 'Muhasebeci']);
    expect(world.root.querySelector('.py-davet')).not.toBeNull();
  });

  it.each(['editor', 'accountant', 'viewer'] as const)('the %s sees role labels only and no invitation', async (name) => {
    await draw(shared[name]);
    const seen = rows();
    expect(seen.every(([, , role]) => !role!.startsWith('select:'))).toBe(true);
    expect(seen.map(([eposta, , role]) => [eposta, role])).toContainEqual(['sahip@example.com', 'Yönetici']);
    expect(seen.filter(([eposta]) => eposta!.endsWith('(sen)'))).toHaveLength(1);
    expect(world.root.querySelector('.py-davet')).toBeNull();
    expect(world.button('Çıkar')).toBeUndefined();
  });

  it('invites with the chosen role, refuses an address whose domain has no dot, and empties the field', async () => {
    await draw(shared.owner);
    const role = world.root.querySelector<HTMLSelectElement>('select[aria-label="Rol"]')!;
    expect(role.value).toBe('muhasebeci');
    expect(role.title).toBe('Görür, ödendi işaretler; kayıt değiştiremez');
    expect(world.text('.py-davet + .py-not')).toBe(
      "Görür, ödendi işaretler; kayıt değiştiremez. Davet ettiğin kişi Pelko'da bu e-postayla giriş yapınca, senin bir sonraki eşitlemende erişimi açılır.",
    );

    await world.type(inviteField(), 'ortak.example.com');
    expect(world.button('Davet et')!.disabled).toBe(true);
    await world.type(inviteField(), 'ortak@alanadi');
    await world.submit(inviteField());
    expect(world.text('.py-hata[role="alert"]')).toBe('E-posta adresi geçersiz.');
    expect(inviteField().value).toBe('ortak@alanadi');

    await world.type(role, 'duzenleyici');
    expect(role.title).toBe('Kayıt ekler ve değiştirir, ekstre girer, ödendi işaretler');
    await world.type(inviteField(), ' Ortak@Example.com ');
    await world.submit(inviteField());
    expect(world.root.querySelector('.py-hata')).toBeNull();
    expect(inviteField().value).toBe('');
    expect(rows().at(-1)).toEqual(['ortak@example.com', 'Davet gönderildi', 'select:duzenleyici (ortak@example.com rolü)']);
  });

  it('a role change is stored; a refused one shows the message and the list as it is', async () => {
    await draw(shared.owner);
    await world.type(rowSelect('accountant@example.com'), 'goruntuleyici');
    await world.settle();
    expect(shared.backend.tables.uyelikler!.find((r) => r.eposta === 'accountant@example.com')!.rol).toBe('goruntuleyici');
    expect(rowSelect('accountant@example.com').value).toBe('goruntuleyici');

    shared.owner.fault = (call) => {
      if (call.method === 'PATCH') throw new SunucuHatasi(403, '403', 'Bu işlem için yetkin yok.');
    };
    await world.type(rowSelect('editor@example.com'), 'sahip');
    await world.settle();
    expect(world.text('.py-hata[role="alert"]')).toBe('Bu işlem için yetkin yok.');
    expect(rowSelect('editor@example.com').value).toBe('duzenleyici');
  });

  it('"Çıkar" asks first; confirmed, the member goes, the unit moves to a new key and a pass runs', async () => {
    const durumuYaz = vi.fn(async (_: SyncState) => {});
    // The removal ends by asking for a pass: the test waits for that call
    // itself, however long the key rotation before it takes.
    let passAsked!: () => void;
    const passRequested = new Promise<void>((resolve) => (passAsked = resolve));
    const simdiEsitle = vi.fn(async () => passAsked());
    await draw(shared.owner, { durumuYaz, simdiEsitle });
    const pressIn = async (eposta: string, label: string) => {
      const row = [...world.root.querySelectorAll('.py-liste li')].find((li) => li.querySelector('.py-eposta')!.textContent === eposta)!;
      await act(() => [...row.querySelectorAll('button')].find((b) => b.textContent === label)!.click());
    };

    await pressIn('editor@example.com', 'Çıkar');
    expect(world.text('.py-onay span')).toBe('editor@example.com çıkarılsın mı?');
    await pressIn('editor@example.com', 'Vazgeç');
    expect(world.root.querySelector('.py-onay')).toBeNull();

    await pressIn('accountant@example.com', 'Çıkar');
    expect(durumuYaz).not.toHaveBeenCalled();
    await pressIn('accountant@example.com', 'Evet, çıkar');
    await passRequested;
    await world.settle();
    expect(simdiEsitle).toHaveBeenCalledTimes(1);

    expect(shared.backend.tables.uyelikler!.map((r) => r.eposta)).not.toContain('accountant@example.com');
    const stored = durumuYaz.mock.calls[0]![0];
    expect(stored.birimler[P]).toMatchObject({ rol: 'sahip', anahtar_surumu: 2, son_surum: 0 });
    expect(stored.birimler[P]!.anahtar).not.toBe(shared.owner.durum.birimler[P]!.anahtar);
    expect(rows().map(([eposta]) => eposta)).not.toContain('accountant@example.com');
  });
});

// A shared profile against the real backend: an owner, an editor, an
// accountant and a viewer on devices of their own, each with the page's own
// client and sync pass.

import { beforeAll, describe, expect, it } from 'vitest';
import type { Payment } from '../../engine';
import { eq, readRows, selectFrom } from '../../sync/backend/rows';
import { changeMemberRole, inviteMember, listMembers, removeMember } from '../../sync/members';
import { contents, cardPayment, ownersPortfolio, P, pass, share, withPortfolio, type Device } from '../../test-support/sync-world';
import { firstDevice, serviceMissing, signIn, useBackend, type SignedIn } from './service-world';

type Member = Device & SignedIn;

describe.skipIf(serviceMissing !== null)('a shared profile on the real backend', () => {
  const backend = useBackend();
  let owner: Member, editor: Member, accountant: Member, viewer: Member;
  // A "+" in an address must reach the backend's filters as itself, not as a blank.
  const addresses = { editor: 'duzenleyici@example.test', accountant: 'muhasebe+ev@example.test', viewer: 'izleyici@example.test' };

  beforeAll(async () => {
    owner = await firstDevice(backend(), 'sahip@example.test', { portfolio: ownersPortfolio(), labels: new Map([['kart', { name: 'Kart' }]]) });
    await share(owner);
    await pass(owner);
    await inviteMember(owner.client, P, addresses.editor, 'duzenleyici');
    await inviteMember(owner.client, P, addresses.accountant, 'goruntuleyici');
    await changeMemberRole(owner.client, P, addresses.accountant, 'muhasebeci');
    await inviteMember(owner.client, P, addresses.viewer, 'goruntuleyici');
    // Their first sign-in takes up the invitations; the owner's next pass hands them the key.
    editor = await firstDevice(backend(), addresses.editor);
    accountant = await firstDevice(backend(), addresses.accountant);
    viewer = await firstDevice(backend(), addresses.viewer);
    await pass(owner);
    for (const d of [editor, accountant, viewer]) await pass(d);
  }, 120_000);

  it('lists every member as joined with its role', async () => {
    expect(await listMembers(owner.client, P)).toEqual([
      { eposta: 'sahip@example.test', rol: 'sahip', durum: 'etkin', ben: true },
      { eposta: addresses.editor, rol: 'duzenleyici', durum: 'etkin', ben: false },
      { eposta: addresses.accountant, rol: 'muhasebeci', durum: 'etkin', ben: false },
      { eposta: addresses.viewer, rol: 'goruntuleyici', durum: 'etkin', ben: false },
    ]);
  });

  it('brings the profile to every member, and the writers’ changes back; a viewer’s change is overwritten', async () => {
    const all = contents(owner.state);
    for (const d of [editor, accountant, viewer]) expect(contents(d.state)).toEqual(all);

    const withLimit = (d: Member, limit: number) => {
      const [card] = d.state.portfolio.cards!;
      d.state = withPortfolio(d.state, { cards: [{ ...card!, account: { ...card!.account, limit } }] });
    };
    const viewerSent = viewer.calls.length;
    withLimit(viewer, 1);
    await pass(viewer);
    withLimit(editor, 6_000_000);
    await pass(editor);
    const payment: Payment = { ...cardPayment, id: 'muhasebe', amount: 1_000 };
    accountant.state = withPortfolio(accountant.state, { payments: [...accountant.state.portfolio.payments!, payment] });
    await pass(accountant);
    for (const d of [owner, editor, accountant, viewer]) await pass(d);

    expect(owner.state.portfolio.cards?.[0]?.account.limit).toBe(6_000_000);
    expect(owner.state.portfolio.payments).toContainEqual(payment);
    const now = contents(owner.state);
    for (const d of [editor, accountant, viewer]) expect(contents(d.state)).toEqual(now);
    expect(viewer.calls.slice(viewerSent).filter((call) => call.method !== 'GET')).toEqual([]);
  });

  it('answers the creator-only unit read with an empty list for anyone else', async () => {
    const read = (d: SignedIn, id: string) =>
      readRows(d.client, selectFrom('birimler', 'id,anahtar_surumu', eq('id', P), eq('olusturan', id)));
    const stranger = await signIn(backend(), 'yabanci@example.test');
    expect(await read(owner, owner.person.user.id)).toEqual([{ id: P, anahtar_surumu: 1 }]);
    expect(await read(editor, editor.person.user.id)).toEqual([]);
    expect(await read(stranger, stranger.tokens()!.kullanici.id)).toEqual([]);
  });

  it('takes the profile off a removed member’s device at its next pass; the others keep reading', async () => {
    owner.durum = await removeMember(owner.client, owner.durum, P, addresses.accountant);
    for (const d of [owner, editor, accountant, viewer]) await pass(d);

    expect(contents(accountant.state)).toEqual([]);
    expect(accountant.durum.birimler[P]).toBeUndefined();
    const all = contents(owner.state);
    for (const d of [editor, viewer]) {
      expect(d.durum.birimler[P]?.anahtar_surumu).toBe(2);
      expect(contents(d.state)).toEqual(all);
    }
    expect(await backend().sql(`SELECT DISTINCT anahtar_surumu FROM kayitlar WHERE birim = '${P}'`)).toEqual([['2']]);
    expect((await listMembers(owner.client, P)).map((m) => m.eposta)).toEqual(['sahip@example.test', addresses.editor, addresses.viewer]);
  });
});

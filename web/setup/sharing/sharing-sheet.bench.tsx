// The sharing sheet: opened signed out (the sign-in panel), opened with sync
// on (the state, the phone block and one members panel per profile, each
// reading its list from an in-memory backend), and a completed pass, after
// which every profile reads its list again.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import type { Owner } from '../../engine';
import type { AppState } from '../../state/store';
import { FakeBackend } from '../../test-support/fake-backend';
import { BENCH_STATES } from '../../test-support/screen-bench';
import { ayse, drawWithSync, signedIn, withIdentity } from '../../test-support/sync-context-world';
import { SharingSheet } from './sharing-sheet';

/** The state's profiles, or twelve when it has none, each shared with five people. */
function withProfiles(state: AppState): { state: AppState; owners: readonly Owner[] } {
  const owners = state.portfolio.owners?.length
    ? state.portfolio.owners
    : Array.from({ length: 12 }, (_, k) => ({ id: `profil-${k}`, name: `Profil ${k + 1}`, color: '#4c7dff' }));
  return { state: { ...state, portfolio: { ...state.portfolio, owners } }, owners };
}

function membersOf(backend: FakeBackend, owners: readonly Owner[]) {
  let n = 0;
  for (const owner of owners) {
    backend.tables.uyelikler!.push({ birim: owner.id, eposta: ayse.eposta, kullanici: ayse.id, rol: 'sahip', sarili_anahtar: 'x', olusturma: ++n });
    for (let k = 1; k < 5; k++) {
      backend.tables.uyelikler!.push({ birim: owner.id, eposta: `uye${k}@example.com`, kullanici: null, rol: 'muhasebeci', sarili_anahtar: null, olusturma: ++n });
    }
  }
}

const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

for (const [name, make] of BENCH_STATES) {
  const { state, owners } = withProfiles(make());
  const backend = new FakeBackend();
  membersOf(backend, owners);
  const signedOut = await drawWithSync(<SharingSheet />, { oturum: null }, state);
  const syncOn = await drawWithSync(
    <SharingSheet />,
    { oturum: signedIn, durum: withIdentity(true), hal: 'hazir', ist: backend.client(ayse), rolOf: () => 'sahip' },
    state,
  );
  await act(() => syncOn.app.navigation().open({ type: 'paylasim' }));
  await settle();
  let pass = 0;

  describe(`sharing sheet, ${name} (${owners.length} profiles)`, () => {
    bench('open and close, signed out', async () => {
      await act(() => signedOut.app.navigation().open({ type: 'paylasim' }));
      await act(() => signedOut.app.navigation().close());
    });
    bench('open and close, sync on, member lists read', async () => {
      await act(() => syncOn.app.navigation().close());
      await act(() => syncOn.app.navigation().open({ type: 'paylasim' }));
      await settle();
    });
    bench('a completed pass: every member list read again', async () => {
      await syncOn.setSync({ durum: { ...syncOn.sync().durum, son_esitleme: new Date(Date.UTC(2026, 0, 1, 0, 0, ++pass)).toISOString() } });
      await settle();
    });
  });
}

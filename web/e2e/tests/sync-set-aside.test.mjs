// Records this page cannot read or does not show, written into one
// computer's vault as a newer version of the program would, synced through
// the real service to a second computer: both keep them exactly as stored,
// say so in the notice, and send no deletion for any of them, while a change
// made on the first still reaches the second. A record of an entity the
// service does not keep stays on the first computer.

import { same, waitFor } from '../harness/checks.mjs';
import { newAccountSyncOn, openSharing, passNow, secondComputerSyncOn, seeded, syncState } from '../harness/sharing-steps.mjs';
import { signInByMailDrop } from '../phone-peer.mjs';

const owner = 'ayse@example.com';

const odd = [
  { entity: 'obligations', id: 'altin', data: { kind: 'altin_hesabi', gram: 12.5, first_date: '2026-04-01' } },
  { entity: 'hedefler', id: 'tatil', data: { tutar: 5_000_000, z: { b: 1, a: [2, 1] } } },
  { entity: 'sources', id: 'banka', data: { type: 'bank_account', name: 'Vadesiz' } },
  { entity: 'holidays', id: 'official|2026-04-23', data: { date: '2026-04-23', kind: 'official', half_day: false, closes_banks: true } },
  {
    entity: 'statements',
    id: 'ekstre-yetim',
    data: { source_id: 'eski-kart', period_start: null, period_end: '2026-03-05', statement_amount: 90_000, minimum_amount: null, due_date: null, entered_by: 'user' },
  },
];
const key = (r) => `${r.entity}\u0000${r.id}`;
const oddKeys = new Set(odd.map(key));
const sentKeys = new Set(odd.filter((r) => r.entity !== 'hedefler').map(key));

/** The odd records (of `keys`) as the vault lists them, data text and all. */
async function storedOdd(host, keys = oddKeys) {
  return JSON.stringify((await host.records()).filter((r) => keys.has(key(r))));
}

const noticeText = (n) => `Okunamayan ${n} kayıt ayrı tutuldu. Bu kayıtlar silinmedi, kasada olduğu gibi duruyor ve yedeğe girer.`;

export default [
  {
    name: 'records another version wrote reach the second computer as they were stored, are kept through reloads and passes, and none is deleted',
    store: 'vault',
    seed: seeded,
    backend: true,
    async run(t) {
      const { page, host, backend } = t;
      await page.locator('.window').waitFor();
      await host.call('records_write', { upserts: odd, deletes: [] });
      const written = await storedOdd(host);
      const writtenSent = await storedOdd(host, sentKeys);
      await page.reload();
      await page.locator('.ayrik-kayit p', { hasText: noticeText(5) }).waitFor();
      const recovery = await newAccountSyncOn(page, backend, owner);

      const second = await secondComputerSyncOn(t, backend, owner, recovery);
      try {
        await waitFor(async () => (await storedOdd(second.host)) === writtenSent, 'the records on the second computer as written');
        same(await second.page.locator('.ayrik-kayit p').textContent(), noticeText(4), 'notice on the second computer');

        // A change on the first reaches the second, which then opens again and passes.
        await page.keyboard.press('Escape');
        await page.locator('.modal-head h2', { hasText: 'Ayarlar' }).waitFor();
        await page.keyboard.press('Escape');
        await page.locator('.modal').first().waitFor({ state: 'detached' });
        await page.keyboard.press('Control+K');
        await page.keyboard.type('Mavi Kart');
        await page.locator('.arama-satir').first().waitFor();
        await page.keyboard.press('Enter');
        const drawer = page.locator('.modal.drawer');
        await drawer.locator('.modal-foot .ay-archive').click();
        const confirmation = drawer.getByRole('alertdialog', { name: 'Arşivleme onayı' });
        await page.keyboard.press('Tab');
        await page.keyboard.press('Enter');
        await confirmation.waitFor({ state: 'detached' });
        await waitFor(async () => (await host.records()).some((r) => r.entity === 'labels' && r.data.archived), 'the archive saved');
        await page.keyboard.press('Escape');
        await drawer.waitFor({ state: 'detached' });
        await openSharing(page);
        await passNow(page, host);
        const sentArchive = async () => Object.entries((await syncState(host)).gonderilen).some(([k, text]) => k.includes('|labels|') && text.includes('"archived":true'));
        await waitFor(sentArchive, 'the archive sent');

        await passNow(second.page, second.host);
        await waitFor(async () => (await second.host.records()).some((r) => r.entity === 'labels' && r.data.archived), 'the archive on the second computer');
        await second.page.reload();
        await second.page.locator('.ayrik-kayit p', { hasText: noticeText(4) }).waitFor();
        await openSharing(second.page);
        await passNow(second.page, second.host);

        same(await storedOdd(host), written, 'the records on the first computer');
        same(await storedOdd(second.host), writtenSent, 'the records on the second computer');
        const account = await signInByMailDrop({ url: backend.url, anahtar: backend.anahtar, eposta: owner, mailDrop: backend.mailDrop });
        same(await account.read('kayitlar?select=varlik,id&silindi=eq.true'), [], 'deletions sent');
        same((await account.read('kayitlar?select=varlik,id&silindi=eq.false')).filter((r) => oddKeys.has(key({ entity: r.varlik, id: r.id }))).length, 4, 'records on the service');
      } finally {
        await second.remove();
      }
    },
  },
];

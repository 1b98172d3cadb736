// A member a newer version of the program added to a card's records, on two
// computers with this version, synced through the real service: turning sync
// on, a pass that brings more of the newer version's records and an unrelated
// change, and this computer's own edit of the card all keep the member byte
// for byte in both vaults, and the edit reaches the other computer.

import { check, same, waitFor } from '../harness/checks.mjs';
import { closeSharing, newAccountSyncOn, openSharing, passNow, secondComputerSyncOn, seeded, syncState } from '../harness/sharing-steps.mjs';
import { signInByMailDrop } from '../phone-peer.mjs';

const owner = 'ayse@example.com';
const newerCard = { gelecek_alan: { v: 42, liste: [1, { ic: null }], metin: 'ğüş' } };
const newerTerms = { gelecek_kesim: 'son_is_gunu' };
const newerProfile = { gelecek_profil: { tur: 'aile' } };

/** A record as the vault lists it. */
const recordOf = async (host, entity, id) => (await host.records()).find((r) => r.entity === entity && r.id === id);
/** Its data as the vault stores it, text and all. */
const storedText = async (host, entity, id) => JSON.stringify((await recordOf(host, entity, id))?.data ?? null);
/** The text the vault stores for `data`: its members in order at every depth. */
const storedForm = (data) =>
  JSON.stringify(data, (_name, value) =>
    value !== null && typeof value === 'object' && !Array.isArray(value)
      ? Object.fromEntries(Object.entries(value).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
      : value,
  );

export default [
  {
    name: 'a newer version’s member on a card survives turning sync on, a pass that brings more, and the older computer’s edit of the card',
    store: 'vault',
    seed: seeded,
    backend: true,
    async run(t) {
      const { page, host, backend } = t;
      await page.locator('.window').waitFor();
      // A newer version ran on this computer and stored the card and the profile with members of its own.
      const card = await recordOf(host, 'sources', 'kart-1');
      const profileBefore = await recordOf(host, 'owners', 'kisisel');
      await host.call('records_write', {
        upserts: [
          { ...card, data: { ...card.data, ...newerCard } },
          { ...profileBefore, data: { ...profileBefore.data, ...newerProfile } },
        ],
        deletes: [],
      });
      await page.reload();
      await page.locator('.window').waitFor();

      // Turning sync on gives the profile the id of its unit, and the card its new owner.
      const recovery = await newAccountSyncOn(page, backend, owner);
      const onFirst = await recordOf(host, 'sources', 'kart-1');
      const unit = onFirst.data.owner_id;
      check(unit !== 'kisisel', 'the profile kept its id');
      same(JSON.stringify(onFirst.data), storedForm({ ...card.data, ...newerCard, owner_id: unit }), 'the card after turning sync on');
      // The profile is the same record under the id of its unit.
      const profileText = storedForm({ ...profileBefore.data, ...newerProfile });
      same([await storedText(host, 'owners', unit), await recordOf(host, 'owners', 'kisisel')], [profileText, undefined], 'the profile after turning sync on');

      const second = await secondComputerSyncOn(t, backend, owner, recovery);
      try {
        await waitFor(async () => (await storedText(second.host, 'sources', 'kart-1')) === JSON.stringify(onFirst.data), 'the card on the second computer as stored');
        same(await storedText(second.host, 'owners', unit), profileText, 'the profile on the second computer');

        // The newer version, on a phone, sends the card's terms with a member of
        // its own, then renames the profile: each reaches this computer in a pass.
        const phone = await signInByMailDrop({ url: backend.url, anahtar: backend.anahtar, eposta: owner, mailDrop: backend.mailDrop });
        const entry = (await syncState(host)).birimler[unit];
        const terms = await recordOf(host, 'card_terms', 'kart-1|terms|start');
        const newTerms = { ...terms.data, ...newerTerms };
        await phone.sendRecords(unit, entry.anahtar, entry.anahtar_surumu, [{ entity: 'card_terms', id: terms.id, data: newTerms }]);
        await passNow(page, host);
        const profile = await recordOf(host, 'owners', unit);
        await phone.sendRecords(unit, entry.anahtar, entry.anahtar_surumu, [{ entity: 'owners', id: unit, data: { ...profile.data, name: 'Aile' } }]);
        await passNow(page, host);
        await waitFor(async () => (await recordOf(host, 'owners', unit)).data.name === 'Aile', 'the profile renamed');
        same(await storedText(host, 'card_terms', terms.id), storedForm(newTerms), 'the terms after an unrelated change came in');

        // This computer edits the card's limit; the edit and the members reach the other.
        await closeSharing(page);
        await page.keyboard.press('Control+K');
        await page.keyboard.type('Mavi Kart');
        await page.locator('.arama-satir').first().waitFor();
        await page.keyboard.press('Enter');
        const drawer = page.locator('.modal.drawer');
        await drawer.getByRole('button', { name: 'Düzenle' }).click();
        const form = page.locator('.modal.sheet');
        await form.getByLabel('Limit').fill('60.000');
        await form.getByRole('button', { name: 'Kaydet' }).click();
        await waitFor(async () => (await recordOf(host, 'sources', 'kart-1')).data.limit === 6_000_000, 'the new limit saved');
        // The form gives way to the drawer, which takes the focus back.
        await form.waitFor({ state: 'detached' });
        await waitFor(() => drawer.evaluate((el) => el.contains(document.activeElement)), 'the focus in the drawer');
        await page.keyboard.press('Escape');
        await drawer.waitFor({ state: 'detached' });
        // The form writes the limit, and the tax profile it showed.
        const edited = { ...onFirst.data, limit: 6_000_000, tax_profile: 'individual' };
        same(await storedText(host, 'sources', 'kart-1'), storedForm(edited), 'the card after its edit');
        await openSharing(page);
        await passNow(page, host);

        await passNow(second.page, second.host);
        await waitFor(async () => (await storedText(second.host, 'sources', 'kart-1')) === storedForm(edited), 'the edit on the second computer');
        same(await storedText(second.host, 'card_terms', terms.id), storedForm(newTerms), 'the terms on the second computer');
        await passNow(page, host);
        same(
          [await storedText(host, 'sources', 'kart-1'), await storedText(host, 'card_terms', terms.id)],
          [storedForm(edited), storedForm(newTerms)],
          'the card and its terms on the first computer',
        );
        same(await phone.read('kayitlar?select=varlik,id&silindi=eq.true'), [], 'deletions sent');
        for (const computer of [page, second.page]) same(await computer.locator('.ayrik-kayit').count(), 0, 'a notice of records set aside');
      } finally {
        await second.remove();
      }
    },
  },
];

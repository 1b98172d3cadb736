// Two computers of one account edit the same card through the real service
// before either has seen the other's edit: the second one offline while the
// first renames the card and syncs, itself renaming it and raising its limit.
// Back online, the limit (another field, on another record than the name)
// reaches both; the name both typed is the one written last, and the first
// computer's sync panel names the card and the field.

import { same, waitFor } from '../harness/checks.mjs';
import { closeSharing, newAccountSyncOn, openSharing, passNow, secondComputerSyncOn, seeded, sheetOf } from '../harness/sharing-steps.mjs';

const owner = 'ayse@example.com';

const recordOf = async (host, entity, id) => (await host.records()).find((r) => r.entity === entity && r.id === id);

/** The card found by its name, its form opened from the drawer, filled in and saved. */
async function editCard(page, host, found, fields) {
  await page.keyboard.press('Control+K');
  await page.keyboard.type(found);
  await page.locator('.arama-satir').first().waitFor();
  await page.keyboard.press('Enter');
  const drawer = page.locator('.modal.drawer');
  await drawer.getByRole('button', { name: 'Düzenle' }).click();
  const form = page.locator('.modal.sheet');
  for (const [label, value] of Object.entries(fields)) await form.getByLabel(label, { exact: true }).fill(value);
  await form.getByRole('button', { name: 'Kaydet' }).click();
  await form.waitFor({ state: 'detached' });
  await page.keyboard.press('Escape');
  await drawer.waitFor({ state: 'detached' });
  await waitFor(async () => (await recordOf(host, 'labels', 'kart-1'))?.data.name === fields['Kart adı'], 'the edit saved');
}

export default [
  {
    name: 'an edit made offline and one made online of the same card: another field is kept, the same field is named',
    store: 'vault',
    seed: seeded,
    backend: true,
    async run(t) {
      const { page, host, backend } = t;
      const recovery = await newAccountSyncOn(page, backend, owner);
      const second = await secondComputerSyncOn(t, backend, owner, recovery);
      try {
        await waitFor(async () => (await recordOf(second.host, 'labels', 'kart-1'))?.data.name === 'Mavi Kart', 'the card on the second computer');
        await closeSharing(second.page);
        await closeSharing(page);

        // The second computer loses the service, and edits the card meanwhile.
        await second.page.route('**/rest/v1/**', (route) => route.abort('internetdisconnected'));
        await editCard(second.page, second.host, 'Mavi Kart', { 'Kart adı': 'Mavi Kart (N)', Limit: '60.000' });
        // The first renames it and syncs.
        await editCard(page, host, 'Mavi Kart', { 'Kart adı': 'Mavi Kart (O)' });
        await openSharing(page);
        await passNow(page, host);

        // Back online, the second syncs, then the first.
        await second.page.unroute('**/rest/v1/**');
        await openSharing(second.page);
        await passNow(second.page, second.host);
        await passNow(page, host);

        // A pass of the first computer's own may have been running: the next one brings the second's edit.
        await waitFor(async () => (await recordOf(host, 'labels', 'kart-1')).data.name === 'Mavi Kart (N)', 'the second computer’s edit on the first');
        await sheetOf(page).locator('.py-durum .py-degisen li').first().waitFor();
        for (const computer of [host, second.host]) {
          same(
            [(await recordOf(computer, 'labels', 'kart-1')).data.name, (await recordOf(computer, 'sources', 'kart-1')).data.limit],
            ['Mavi Kart (N)', 6_000_000],
            'the card on each computer',
          );
        }
        same(
          await sheetOf(page).locator('.py-durum .py-degisen li').allTextContents(),
          ["Mavi Kart: adı diğer cihazda 'Mavi Kart (N)' olarak değişti"],
          'what the first computer is told',
        );
        same(await sheetOf(second.page).locator('.py-durum .py-degisen li').count(), 0, 'what the second computer is told');
      } finally {
        await second.remove();
      }
    },
  },
];

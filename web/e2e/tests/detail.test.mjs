// The detail drawer over the real vault: an item archived from its drawer is
// saved as exactly the one record that changed, and stays archived.

import { migrateLabelGradients } from '../../state/label-gradients.ts';
import { sampleLabels, samplePortfolio } from '../../state/sample-data.ts';
import { check, pageDrawn, same, savesState, waitFor } from '../harness/checks.mjs';

const writes = (commands) => commands.filter(savesState);

async function openFromSearch(page, name) {
  await page.keyboard.press('Control+K');
  await page.keyboard.type(name);
  await page.locator('.arama-satir').first().waitFor();
  await page.keyboard.press('Enter');
}

async function storedLabel(host, id) {
  return (await host.records()).find((r) => r.entity === 'labels' && r.id === id)?.data;
}

export default [
  {
    name: 'a card archived from its drawer is saved as its one label, and stays archived after a reload',
    store: 'vault',
    seed: () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) }),
    async run({ page, host, commands }) {
      await page.locator('.window').waitFor();
      await page.waitForLoadState('networkidle');
      same(writes(commands).length, 0, 'saves while loading');

      await openFromSearch(page, 'Bonus');
      const drawer = page.locator('.modal.drawer');
      same(await drawer.locator('.modal-head h2').textContent(), 'Bonus', 'drawer title');
      await drawer.locator('.modal-foot .ay-archive').click();
      const confirmation = drawer.getByRole('alertdialog', { name: 'Arşivleme onayı' });
      // The confirmation takes the focus on "Vazgeç"; the next stop confirms.
      check(await confirmation.locator('.ghost').evaluate((el) => el === document.activeElement), 'the confirmation did not take the focus');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      // The confirmation goes once the save has returned; the drawer stays, with the archived note.
      await confirmation.waitFor({ state: 'detached' });
      await drawer.locator('.ay-banner[role=status]', { hasText: 'Arşivlendi; listelerde ve toplamlarda görünmez.' }).waitFor();

      await waitFor(async () => (await storedLabel(host, 'bonus'))?.archived === true, 'the stored label to be archived');
      const sent = writes(commands);
      same(
        sent.map((w) => [w.args.upserts.map((r) => [r.entity, r.id]), w.args.deletes]),
        [[[['labels', 'bonus']], []]],
        'records sent by the archive',
      );
      same(sent[0].args.upserts[0].data.archived, true, 'the archived flag sent');

      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      await page.waitForLoadState('networkidle');
      same(writes(commands).length, 1, 'saves after the reload');
      same((await storedLabel(host, 'bonus')).archived, true, 'the stored flag after the reload');
      await page.keyboard.press('Control+K');
      await page.keyboard.type('Bonus');
      await page.locator('.arama-bos').waitFor();
    },
  },
];

// The detail drawer over the real vault: an item archived from its drawer is
// saved as exactly the one record that changed, and stays archived.

import { migrateLabelGradients } from '../../state/label-gradients.ts';
import { sampleLabels, samplePortfolio } from '../../state/sample-data.ts';
import { shortDateText } from '../../text/display-texts.ts';
import { check, pageDrawn, same, savesState, waitFor } from '../harness/checks.mjs';
import { checkAccessible } from '../harness/layout-checks.mjs';

const shortDate = (date) => shortDateText(date, date);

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
  {
    name: "a card's current debt entered from its limit panel is stored as that day's balance, and the panel then rests on it",
    store: 'vault',
    seed: () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) }),
    async run({ page, host }) {
      await page.locator('.window').waitFor();
      await openFromSearch(page, 'Şahsi');
      const drawer = page.locator('.modal.drawer');
      const panel = drawer.locator('.ay-limit');
      await panel.getByRole('button', { name: 'Güncel borcu gir' }).click();
      const form = drawer.locator('.ay-form');
      same(await drawer.locator('.ay-section h3').first().textContent(), 'Güncel borcu gir', 'heading');
      const today = await form.getByLabel('Hangi günün borcu').inputValue();
      same(await form.getByLabel('Hangi günün borcu').getAttribute('max'), today, 'latest day');
      await checkAccessible(page, 'the current-debt form', '.modal.drawer');
      await form.getByLabel('Güncel borç').fill('12.450,30');
      await form.getByRole('button', { name: 'Kaydet' }).click();
      await form.waitFor({ state: 'detached' });
      same(await panel.locator('.ay-hint').textContent(), `Girdiğin güncel borca göre (${shortDate(today)}); sonraki ödemeler düşüldü`, 'note');
      await waitFor(
        async () =>
          (await host.records()).some((r) => r.entity === 'balance_snapshots' && r.data.target_id === 'sahsi' && r.data.amount === 1_245_030),
        'the balance stored',
      );
    },
  },
];

// Adding a card with the keyboard alone, into a seeded vault: one write holds
// the card, its terms and its label, and the card is there after a reload.

import { bankGradient } from '../../state/label-gradients.ts';
import { check, effectsSettled, pageDrawn, replyTo, same, savesState, waitFor } from '../harness/checks.mjs';

const seeded = {
  portfolio: { owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }] },
  labels: new Map(),
};

/** Presses Tab until the focused element matches the selector. */
async function tabTo(page, selector) {
  for (let k = 0; k < 80; k++) {
    if (await page.evaluate((s) => document.activeElement?.matches(s) ?? false, selector)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error(`Tab never reached ${selector}`);
}

const writes = (commands) => commands.filter(savesState);

export default [
  {
    name: 'a card added by keyboard is written once with its terms and bank colour, and survives a reload',
    store: 'vault',
    seed: () => seeded,
    async run({ page, host, commands }) {
      await page.locator('.window').waitFor();
      await tabTo(page, 'button.add');
      await page.keyboard.press('Enter');
      await page.locator('.ek-grid').waitFor();
      same(await page.evaluate(() => document.activeElement?.textContent), 'KartKredi kartı', 'first tile focused');
      await page.keyboard.press('Enter');
      await page.locator('#ek-form').waitFor();

      await tabTo(page, '#ek-bank');
      await page.keyboard.press('Enter'); // Ziraat, the first chip
      await tabTo(page, '#ek-name');
      await page.keyboard.type('Maaş Kartı');
      await tabTo(page, '#ek-day');
      await page.keyboard.type('12');
      await tabTo(page, '.ek-diger-head');
      await page.keyboard.press('Enter');
      await tabTo(page, '#ek-limit');
      await page.keyboard.type('25.000');
      await tabTo(page, '#ek-last4');
      await page.keyboard.type('4821');
      same(await page.locator('.ek-preview-foot > div:first-child span').innerText(), "Her ayın 12'si", 'cut day in the preview');
      const saved = replyTo(page, 'records_write', savesState);
      await page.keyboard.press('Enter');

      // The sheet gives way to the new card's drawer.
      await page.locator('.modal.drawer').waitFor();
      same(await page.locator('.modal').count(), 1, 'modals open');
      // A further save would be queued behind this one and sent when its
      // reply arrives: wait for that reply and what the page does with it.
      await saved;
      await effectsSettled(page);
      const [write, ...more] = writes(commands);
      same(more.map((w) => w.args), [], 'further writes');
      const byEntity = {};
      for (const r of write.args.upserts) (byEntity[r.entity] ??= []).push(r);
      same(Object.keys(byEntity).sort(), ['card_terms', 'labels', 'sources'], 'entities written');
      const card = byEntity.sources?.find((r) => r.data.type === 'card');
      check(card !== undefined, `no card among ${JSON.stringify(write.args.upserts)}`);
      same([card.data.limit, card.data.owner_id], [2_500_000, 'ev'], 'limit and profile');
      const terms = byEntity.card_terms.filter((r) => r.data.source_id === card.id);
      same(
        terms.map((r) => [r.data.statement_day, r.data.due_rule, r.data.due_value]),
        [[12, 'offset_days', 10]],
        'terms rows',
      );
      const label = byEntity.labels.find((r) => r.id === card.id);
      same(
        [label.data.name, label.data.bank_id, label.data.last4, label.data.gradient],
        ['Maaş Kartı', 'ziraat', '4821', bankGradient('ziraat')],
        'label',
      );

      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      const stored = await host.records();
      check(
        stored.some((r) => r.entity === 'labels' && r.id === card.id && r.data.name === 'Maaş Kartı'),
        'the card is not in the vault after the reload',
      );
      // The new card is the main card a supplementary one can now name.
      // Each Enter waits for what it opens: a key pressed before the sheet's
      // first tile is drawn and focused reaches nothing.
      await tabTo(page, 'button.add');
      await page.keyboard.press('Enter');
      await page.locator('.ek-grid').waitFor();
      same(await page.evaluate(() => document.activeElement?.textContent), 'KartKredi kartı', 'first tile focused after the reload');
      await page.keyboard.press('Enter');
      await page.locator('#ek-form').waitFor();
      await tabTo(page, '.ek-diger-head');
      await page.keyboard.press('Enter');
      same(await page.locator('input[name=ek-seg-kind][value=extra]').isDisabled(), false, '"Ek kart" disabled after the reload');
    },
  },
];

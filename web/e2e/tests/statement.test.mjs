// Entering a card statement in Chromium over a real vault; it is still there
// after a reload.

import { todayInIstanbul } from '../../state/today-in-istanbul.ts';
import { check, pageDrawn, same, waitFor } from '../harness/checks.mjs';

const today = todayInIstanbul();

const seeded = {
  portfolio: {
    cards: [
      {
        account: {
          source_id: 'kart',
          limit: 5_000_000,
          terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [],
        },
      },
    ],
  },
  labels: new Map([['kart', { name: 'Maaş kartı', bank: 'Ziraat Bankası', bank_id: 'ziraat', last4: '4321' }]]),
};

const stored = async (host, entity) => (await host.records()).filter((r) => r.entity === entity);

/** Ctrl+E, then the first card of the list, by keyboard. */
async function openStatement(page) {
  await page.keyboard.press('Control+e');
  const row = page.locator('.hz-liste .hz-satir');
  await row.first().waitFor();
  check(await row.first().evaluate((button) => button === document.activeElement), 'the first card has no focus');
  await page.keyboard.press('Enter');
  await page.locator('#od-stmt-form').waitFor();
}

/** The card's drawer from Today's deck. */
async function openDrawer(page) {
  await page.locator('.deck-card[title="Maaş kartı ayrıntısı"]').click();
  await page.locator('.modal.drawer .modal-head h2').waitFor();
}

export default [
  {
    name: 'a statement entered from the card\'s drawer is stored with the label history, and after a reload the drawer lists it and the quick sheet knows the month',
    store: 'vault',
    seed: () => seeded,
    async run({ page, host }) {
      await page.locator('.window').waitFor();
      await openDrawer(page);
      await page.locator('.modal.drawer button', { hasText: 'Ekstre gir' }).first().click();
      await page.locator('#od-stmt-form').waitFor();
      const cut = await page.locator('#od-cut').inputValue();
      check(cut !== '' && cut <= today, `suggested cut ${cut}`);
      same(await page.evaluate(() => document.activeElement?.id), 'od-amount', 'focus at start');
      same(await page.locator('.od-preview-top > :not(.bank-badge)').allTextContents(), ['Maaş kartı', '•••• 4321'], 'preview');
      await page.keyboard.type('12.345,67');
      same(await page.locator('.od-preview-foot b.num').textContent(), '₺12.346', 'preview amount');
      await page.keyboard.press('Enter');
      await page.locator('#od-stmt-form').waitFor({ state: 'detached' });

      await waitFor(async () => (await stored(host, 'statements')).length > 0, 'the stored statement');
      const statements = await stored(host, 'statements');
      same(statements.length, 1, 'statement records');
      same([statements[0].data.period_end, statements[0].data.statement_amount], [cut, 1_234_567], 'statement');
      const label = (await stored(host, 'labels')).find((r) => r.id === 'kart');
      same(label.data.ekstreler?.map((e) => [e.period_end, e.statement_amount, e.entered_at]), [[cut, 1_234_567, today]], 'label history');

      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      await openDrawer(page);
      same(await page.locator('.ay-ekstreler li').count(), 1, 'rows of the drawer\'s statement history');
      same(await page.locator('.ay-ekstreler .ay-e-tutar').textContent(), '₺12.345,67', 'amount in the history');
      await page.keyboard.press('Escape');
      await page.locator('.modal.drawer').waitFor({ state: 'detached' });
      // The quick sheet reaches the same form; it knows the month is entered.
      await openStatement(page);
      await page.locator('#od-cut').fill(cut);
      same(
        await page.locator('#od-stmt-form .od-note').textContent(),
        'Bu dönemin ekstresi zaten girilmiş; kaydedersen yenisiyle değişir.',
        'note for the stored month',
      );
    },
  },
];

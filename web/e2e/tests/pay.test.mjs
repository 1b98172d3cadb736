// Reporting a payment from the quick sheet in Chromium over a real vault.

import { addDays } from '../../engine/index.ts';
import { todayInIstanbul } from '../../state/today-in-istanbul.ts';
import { check, same, waitFor } from '../harness/checks.mjs';

const today = todayInIstanbul();
const due = addDays(today, 20);

// One cheque of ₺1.000,00, due in 20 days.
const seeded = {
  portfolio: {
    obligations: [
      { id: 'cek', kind: 'cheque', source_id: 'bank', amount: 100_000, first_date: due, frequency: 'monthly', count: 1, end_date: null, billed_count: null },
    ],
  },
  labels: new Map([['cek', { name: 'Yılmaz çeki' }]]),
};

const payments = async (host) => (await host.records()).filter((r) => r.entity === 'payments');

export default [
  {
    name: 'Ctrl+D pays a cheque whole from the quick sheet; a future date is refused',
    store: 'vault',
    seed: () => seeded,
    async run({ page, host }) {
      await page.locator('.window').waitFor();
      await page.keyboard.press('Control+d');
      const row = page.locator('.hz-liste .hz-satir');
      await row.first().waitFor();
      same(await row.count(), 1, 'rows');
      check(await row.evaluate((button) => button === document.activeElement), 'the first row has no focus');
      same(await row.locator('.hz-ad b').textContent(), 'Yılmaz çeki', 'row name');
      await page.keyboard.press('Enter');

      const options = page.locator('.hz-form .od-opt');
      await options.first().waitFor();
      same(await options.locator('.od-opt-title').allTextContents(), ['Tamamı'], 'options');
      same(await options.locator('b.num').allTextContents(), ['₺1.000,00'], 'amount');
      same(await page.locator('.od-options .od-note').textContent(), 'Çek ve senet bölünmez; tamamı ödenir.', 'cheque note');

      const date = page.locator('.hz-form input[type=date]');
      same(await date.getAttribute('max'), today, 'latest date');
      await date.fill(addDays(today, 1));
      await page.locator('.hz-form-alt .btn-primary').click();
      same(await page.locator('.od-error[role=alert]').textContent(), 'İleri tarihli ödeme girilemez', 'refusal');
      same(await payments(host), [], 'payments after the refusal');

      await date.fill(today);
      await page.locator('.hz-form-alt .btn-primary').click();
      await page.locator('.hz-bildirim').waitFor();
      same(await page.locator('.hz-bildirim').textContent(), 'Ödeme kaydedildi', 'notice');
      same(await page.locator('.hz-bos').textContent(), 'Ödenecek kalem yok.', 'list after paying');
      await waitFor(async () => (await payments(host)).length > 0, 'the stored payment');
      const stored = await payments(host);
      same(stored.length, 1, 'payment records');
      same([stored[0].data.kind, stored[0].data.amount, stored[0].data.paid_on], ['full', 100_000, today], 'payment');
    },
  },
];

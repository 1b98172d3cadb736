// The Transactions screen in Chromium: the type filter by keyboard, the
// record filter, and a row opening its record's drawer.

import { check, same, waitFor } from '../harness/checks.mjs';

const rowTypes = (page) => page.locator('.hr-row').evaluateAll((rows) => [...new Set(rows.map((r) => r.classList[1]))]);
const count = async (page) => Number((await page.locator('.hr-count').textContent()).split(' ')[0]);

export default [
  {
    name: 'the type filter moves by arrow keys, the record filter narrows it, a row opens its drawer',
    store: 'demo',
    async run({ page }) {
      await page.locator('.sidebar .nav[aria-label="Hareketler"]').click();
      await page.locator('.screen.hr').waitFor();
      const all = await count(page);
      check(all > 0, 'the sample has transactions');

      await page.locator('.hr-seg [aria-checked="true"]').focus();
      await page.keyboard.press('ArrowRight');
      same(await page.locator('.hr-seg [aria-checked="true"]').textContent(), 'Ödemeler', 'type after one arrow');
      await waitFor(async () => JSON.stringify(await rowTypes(page)) === '["t-odeme"]', 'only payment rows');
      same(await page.evaluate(() => document.activeElement?.textContent), 'Ödemeler', 'focus follows the choice');
      const payments = await count(page);
      check(payments > 0 && payments < all, `payments (${payments}) are some of all (${all})`);

      // The record of the newest payment, chosen by its name.
      const name = (await page.locator('.hr-row').first().getAttribute('aria-label')).split(', ')[1];
      await page.locator('select[aria-label="Kayıt"]').selectOption({ label: name });
      const names = await page.locator('.hr-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('aria-label').split(', ')[1]));
      check(names.length > 0 && names.every((n) => n === name), `only ${name}'s payments: ${names}`);
      same(await count(page), names.length, 'count of the shown rows');

      const row = page.locator('.hr-row').first();
      await row.focus();
      await page.keyboard.press('Enter');
      const drawer = page.locator('section.modal.drawer');
      await drawer.waitFor();
      same(await drawer.getAttribute('aria-label'), name, 'drawer of the record');
      await page.keyboard.press('Escape');
      await drawer.waitFor({ state: 'detached' });
      await waitFor(() => row.evaluate((button) => document.activeElement === button), 'focus back on the row');
    },
  },
];

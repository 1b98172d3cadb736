// The Cards screen's table in Chromium: the statement-day groups, cut days
// and network marks of the sample, and the drawer opened from a row or from
// its own button.

import { same, waitFor } from '../harness/checks.mjs';

const texts = (locator) => locator.evaluateAll((nodes) => nodes.map((n) => n.textContent));

async function openTable(page) {
  await page.locator('.sidebar .nav[aria-label="Kartlar"]').click();
  await page.locator('.screen.kt').waitFor();
  await page.locator('[aria-label="Görünüm"] [aria-checked="true"]').focus();
  await page.keyboard.press('ArrowRight');
  await page.locator('.kt-table').waitFor();
}

export default [
  {
    name: "the table groups the sample's cards by cut day with their cut texts and network marks",
    store: 'demo',
    async run({ page }) {
      await openTable(page);
      same(await texts(page.locator('.kt-group th')), ["Ayın 1-7'si arası kesim · 1 kart", "Ayın 8-14'ü arası kesim · 2 kart"], 'group headings');
      const rows = page.locator('.kt-table tbody tr:not(.kt-group)');
      same(await texts(rows.locator('td:nth-child(2)')), ["Ayın 5'i", "Ayın 10'u", "Ayın 12'si"], 'cut days');
      same(
        await rows.locator('.ag-isareti').evaluateAll((marks) => marks.map((m) => [m.title, m.querySelector('img')?.draggable])),
        [
          ['Mastercard', false],
          ['TROY', false],
          ['Visa', false],
        ],
        'network marks',
      );
      // Every mark is an image that loaded, none broken.
      same(
        await rows.locator('.ag-isareti img').evaluateAll((images) => images.map((i) => i.complete && i.naturalWidth > 0)),
        [true, true, true],
        'images loaded',
      );
    },
  },
  {
    name: "a row opens its card's drawer, and the row's button opens it without the click reaching the row",
    store: 'demo',
    async run({ page }) {
      await openTable(page);
      const row = page.locator('.kt-table tbody tr:not(.kt-group)').first();
      const drawer = page.locator('section.modal.drawer');
      await row.locator('td').nth(2).click();
      await drawer.waitFor();
      same(await drawer.getAttribute('aria-label'), 'İş Kartı', 'drawer of the first row');
      await page.keyboard.press('Escape');
      await drawer.waitFor({ state: 'detached' });

      await row.evaluate((tr) => {
        window.rowClicks = 0;
        tr.addEventListener('click', () => (window.rowClicks += 1));
      });
      const button = row.locator('.kt-open');
      same(await button.getAttribute('aria-label'), 'İş Kartı ayrıntısı', 'button name');
      await button.focus();
      await page.keyboard.press('Enter');
      await drawer.waitFor();
      same(await page.evaluate(() => window.rowClicks), 0, 'clicks that reached the row');
      await page.keyboard.press('Escape');
      await drawer.waitFor({ state: 'detached' });
      await waitFor(() => button.evaluate((b) => document.activeElement === b), 'focus back on the button');
    },
  },
];

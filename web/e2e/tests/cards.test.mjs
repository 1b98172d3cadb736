// The Cards screen in Chromium: the table's statement-day groups, cut days
// and network marks of the sample, the drawer opened from a row or from its
// own button, and a long deck and due finder list drawn in steps.

import { pageDrawn, same, waitFor } from '../harness/checks.mjs';

const texts = (locator) => locator.evaluateAll((nodes) => nodes.map((n) => n.textContent));

async function openTable(page) {
  await page.locator('.sidebar .nav[aria-label="Kartlar"]').click();
  await page.locator('.screen.kt').waitFor();
  await page.locator('[aria-label="Görünüm"] [aria-checked="true"]').focus();
  await page.keyboard.press('ArrowRight');
  await page.locator('.kt-table').waitFor();
}

// Thirty cards of one owner, each with a limit and last month's statement
// (in the past whatever the time zone).
const CARD_COUNT = 30;
const now = new Date();
const lastMonthsCut = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1)).toISOString().slice(0, 10);
const manyCards = {
  portfolio: {
    owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }],
    cards: Array.from({ length: CARD_COUNT }, (_, k) => ({
      owner_id: 'ev',
      account: {
        source_id: `k${k}`,
        limit: 5_000_000,
        terms: [{ statement_day: 1, due_rule: 'offset_days', due_value: 10, valid_from: null }],
        statements: [
          { id: `e${k}`, period_start: null, period_end: lastMonthsCut, statement_amount: 100_000, minimum_amount: null, due_date: null, entered_by: 'user' },
        ],
      },
    })),
  },
  labels: new Map(Array.from({ length: CARD_COUNT }, (_, k) => [`k${k}`, { name: `Kart ${k}`, bank_id: 'garanti', bank: 'Garanti BBVA' }])),
};

export default [
  {
    name: 'a long deck and the due finder list are drawn in steps: the first rows at once, every row once the view nears it',
    store: 'vault',
    seed: () => manyCards,
    async run({ page }) {
      // The screen's first drawing (ahead of use, or on the click), counted
      // as it is put into the page, before any step after the first.
      await page.addInitScript(() => {
        new MutationObserver((_, observer) => {
          const screen = document.querySelector('.screen.kt');
          if (!screen) return;
          observer.disconnect();
          window.__firstDrawing = [screen.querySelectorAll('.sd-strip').length, screen.querySelectorAll('.hc-list li[data-step-row]').length];
        }).observe(document, { childList: true, subtree: true });
      });
      await page.reload();
      await pageDrawn(page);
      await page.locator('.sidebar .nav[aria-label="Kartlar"]').click();
      await page.locator('.screen.kt').waitFor();
      same(await page.evaluate(() => window.__firstDrawing), [20, 20], 'strips and list rows drawn first');
      // The rest of the stack is near the view: it follows without a scroll.
      await waitFor(async () => (await page.locator('.sd-strip').count()) === CARD_COUNT - 1, 'every strip drawn');
      same(await page.locator('.sd-front').count(), 1, 'the front card after the strips');
      await page.locator('#hesaplayici .hc-note').scrollIntoViewIfNeeded();
      await waitFor(async () => (await page.locator('.hc-list li[data-step-row]').count()) === CARD_COUNT - 3, 'every other card in the list');
    },
  },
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

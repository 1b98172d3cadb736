// Debts kept in euros and dollars, in the window: every screen that writes
// such an amount writes it to the cent, as it is kept; a payment beyond what
// is left is shown on the debt's Ödemeler row and named beside the whole
// debt, and the debt paid ahead leaves the month it was due in.

import { check, pageDrawn, same, waitFor } from '../harness/checks.mjs';
import { closeLayer } from '../harness/item-forms.mjs';

// The page's clock stands still at noon in Istanbul on Monday 14 December 2026.
const NOW = new Date('2026-12-14T09:00:00Z');

// 1.250,50 euros owed to Can in one payment on 5 January, and 1.000,50
// dollars owed to Arda with no date; a euro at 45 lira, a dollar at 42,50.
const seed = () => ({
  portfolio: {
    personal_debts: [
      {
        debt: { id: 'can', unit: 'EUR', principal: 125_050, open_ended: false, installment_amount: 125_050, count: 1, first_date: '2027-01-05', counterparty: 'Can' },
        payments: [],
      },
      { debt: { id: 'arda', unit: 'USD', principal: 100_050, open_ended: true, counterparty: 'Arda' }, payments: [] },
    ],
    fx_rates: [
      { unit: 'EUR', rate_try: 4_500, as_of: '2026-12-14', source: 'user' },
      { unit: 'USD', rate_try: 4_250, as_of: '2026-12-14', source: 'user' },
    ],
  },
  labels: new Map([
    ['can', { name: 'Can' }],
    ['arda', { name: 'Arda' }],
  ]),
});

/** The element's visible text as trimmed, non-empty lines. */
async function linesOf(locator) {
  return (await locator.innerText())
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/** Waits until the lines follow one another in the element's text. */
async function shows(locator, lines, what) {
  const wanted = lines.join('\n');
  let text = '';
  await waitFor(async () => (text = (await linesOf(locator)).join('\n')).includes(wanted), what).catch(() => {});
  check(text.includes(wanted), `${what}: expected the lines ${JSON.stringify(lines)} in:\n${text}`);
}

/** The open drawer's facts, term to value. */
function facts(page) {
  return page.locator('.modal.drawer dl.ay-info').evaluate((dl) => {
    const out = {};
    for (const dt of dl.querySelectorAll('dt')) out[dt.textContent.trim()] = dt.nextElementSibling?.textContent.trim();
    return out;
  });
}

async function openTab(page, label) {
  await page.locator(`.sidebar .nav[aria-label="${label}"]`).click();
  await page.locator('.screen-head h1', { hasText: label }).waitFor();
}

/** The amount Today's twelve-month chart shows for January. */
const january = (page) => page.locator('.chart .bar-col', { has: page.locator('small', { hasText: 'Oca' }) }).getAttribute('data-full');

export default [
  {
    name: 'euro and dollar debts read to the cent on every screen; a payment over what is left shows on the row and beside the totals',
    store: 'vault',
    seed,
    async run({ page }) {
      await page.clock.setFixedTime(NOW);
      await page.reload();
      await pageDrawn(page);

      // Before any payment, January holds the euro debt in lira: 1.250,50 × 45.
      await waitFor(async () => (await january(page)) === 'Oca · ₺56.273', "January's load with the euro debt");

      await openTab(page, 'Ödemeler');
      const debts = page.locator('#bc-kisi');
      await shows(debts, ['Can', '1.250,50 EUR · sonraki 5 Oca 2027'], 'the euro row');
      await shows(debts, ['Arda', '1.000,50 USD · vadesiz'], 'the dollar row');

      await debts.locator('.bc-row', { hasText: 'Can' }).click();
      const drawer = page.locator('.modal.drawer');
      await drawer.waitFor();
      const before = await facts(page);
      same([before['Borç'], before['Kalan'], before['Vade']], ['1.250,50 EUR', '1.250,50 EUR', '5 Oca 2027'], 'the euro debt in its drawer');

      // 1.350,50 paid: 100 euros beyond what is left, said before it is saved, in figures that add up.
      await drawer.locator('.ay-fx button', { hasText: 'Ödeme gir (EUR)' }).click();
      await drawer.getByLabel('Ödediğin tutar (EUR)').fill('1.350,50');
      same(await drawer.locator('.ay-fazla').textContent(), 'Kalan 1.250,50 EUR; fazlası (100 EUR) alacak olarak görünür.', 'the overpayment said first');
      await drawer.getByLabel('Ödediğin tutar (EUR)').press('Enter');
      await waitFor(async () => (await facts(page))['Kalan'] === '0 EUR', 'nothing left of the euro debt');
      same((await facts(page))['Fazla ödenen'], '100 EUR', 'the credit in the drawer');
      await shows(drawer, ['Ödeme', '14 Ara', '1.350,50 EUR'], 'the payment in the history, to the cent');
      await closeLayer(page);

      // The row says the debt is paid and what Can owes back; the hero names it beside the whole debt.
      await shows(debts, ['Can', '0 EUR · ödendi · 100 EUR alacak'], 'the euro row after the payment');
      await shows(page.locator('.od-hero'), ['100 EUR alacak, toplama dahil değil'], 'the credit beside the whole debt');

      await openTab(page, 'Bugün');
      await shows(page.locator('.defter'), ['100 EUR alacak, toplama dahil değil'], "the credit beside Today's whole debt");
      // Paid ahead, the euro debt is no load on January any more.
      await waitFor(async () => (await january(page)) === 'Oca · ₺0', "January's load without the euro debt");

      await openTab(page, 'Hareketler');
      await shows(page.locator('.hr-row', { hasText: 'Can' }), ['Can', 'Ödeme', '1.350,50 EUR'], 'the payment in the transactions');

      await page.locator('.arama input').fill('Arda');
      await shows(page.locator('.arama-sonuc'), ['Arda', '1.000,50 USD · vadesiz'], 'the dollar debt found by the search');
    },
  },
  {
    name: 'a dollar debt due this week reads in dollars first on Takvim and Bugün',
    store: 'vault',
    // 1.775,45 dollars owed to Ali on Wednesday 16 December; a dollar at 43,17 lira.
    seed: () => ({
      portfolio: {
        personal_debts: [
          {
            debt: { id: 'ali', unit: 'USD', principal: 177_545, open_ended: false, installment_amount: 177_545, count: 1, first_date: '2026-12-16', counterparty: 'Ali' },
            payments: [],
          },
        ],
        fx_rates: [{ unit: 'USD', rate_try: 4_317, as_of: '2026-12-14', source: 'user' }],
      },
      labels: new Map([['ali', { name: 'Ali' }]]),
    }),
    async run({ page }) {
      await page.clock.setFixedTime(NOW);
      await page.reload();
      await pageDrawn(page);
      const dollarsFirst = async (locator, what) => {
        let text = '';
        await waitFor(async () => /1\.775,45 USD[\s·]*₺76\.646/.test((text = await locator.first().innerText())), what).catch(() => {});
        check(/1\.775,45 USD[\s·]*₺76\.646/.test(text), `${what}: expected "1.775,45 USD · ₺76.646…", read ${JSON.stringify(text)}`);
      };
      await dollarsFirst(page.locator('.odemeler .od-li', { hasText: 'Ali' }).locator('.li-amt'), "Today's upcoming row");
      same(
        await page.locator('.bg-gunler button', { hasText: '16' }).getAttribute('title'),
        'Ali · 1.775,45 USD · ₺76.646 (yaklaşık)',
        "the day in Today's week",
      );

      await openTab(page, 'Takvim');
      const cell = page.locator('.tk-grid [data-date="2026-12-16"]');
      await waitFor(async () => (await cell.locator('.tk-kalem-tutar').innerText()) === '1.775,45 USD', "the dollars in the day's cell");
      await dollarsFirst(page.locator('.tk-ajanda li', { hasText: 'Ali' }), "the agenda's row");
      await cell.click();
      await dollarsFirst(page.locator('.tk-pop li', { hasText: 'Ali' }), "the day's pop-up");
    },
  },
];

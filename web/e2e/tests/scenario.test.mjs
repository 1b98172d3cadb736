// A new user's own portfolio, typed in by hand on a fresh vault: a loan that
// started in March with its past installments paid, a dollar debt and a gold
// debt with today's rates entered in their drawers, and a variable bill paid
// at what it came to. Every figure read here is worked out by hand from the
// numbers typed. The same loan imported from a file, read by its dates where
// the column of what is left holds the installments left rather than the
// principal, reads the same figures as the one typed into the form. Debts in
// grams and euros are paid in their units, the payments taken back, and a
// payment beyond what is left kept as a credit.

import path from 'node:path';
import { check, pageDrawn, same, waitFor } from '../harness/checks.mjs';
import { webDir } from '../harness/host.mjs';
import { closeLayer, openAddForm, submitToDrawer, typePersonalDebt } from '../harness/item-forms.mjs';

// The page's clock stands still at noon in Istanbul on Monday 14 December 2026.
const NOW = new Date('2026-12-14T09:00:00Z');

// ---- The numbers typed, and what follows from them, in kuruş ----

// The loan: 120.000 drawn on 5 February at 2 % a month, 24 installments from
// 5 March. Interest carries KKDF 15 % and BSMV 15 %, so the rate paid is
// 2 % × 1,30 = 2,6 % a month.
const PRINCIPAL = 12_000_000;
const RATE = 0.02 * 1.3;
const COUNT = 24;
// The annuity: P · r · (1+r)^n / ((1+r)^n − 1), to the kuruş: 6.783,88.
const growth = (k) => (1 + RATE) ** k;
const INSTALLMENT = Math.round((PRINCIPAL * RATE * growth(COUNT)) / (growth(COUNT) - 1));
// Due on 5 March … 5 December: ten installments fell due before today.
const PAID = 10;
// What is left of the principal after k installments: P(1+r)^k − A((1+r)^k − 1)/r.
const leftAfter = (k) => PRINCIPAL * growth(k) - (INSTALLMENT * (growth(k) - 1)) / RATE;
const LOAN_LEFT = Math.round(leftAfter(PAID)); // 78.763,29
// This month's interest is the rate on what is left.
const INTEREST = Math.round(LOAN_LEFT * RATE);

// 1.500 dollars in three installments of 500 from 5 January, at 42,50 lira.
const USD_RATE = 4_250;
const USD_DEBT = 1_500 * USD_RATE;
const USD_INSTALLMENT = 500 * USD_RATE;
// 22,5 grams of gold, no due date, at 3.100 lira a gram.
const GOLD_DEBT = 22.5 * 310_000;
const PERSONAL = USD_DEBT + GOLD_DEBT;
const TOTAL = LOAN_LEFT + PERSONAL;

// Electricity, about 1.200 a month from 10 December; December's bill came to 1.347,80.
const BILL = 134_780;

// 3 months ago (30 September) seven installments were paid; in six months
// (30 June 2027) sixteen, and the dollar debt is paid off.
const THEN = Math.round(leftAfter(7)) + PERSONAL;
const AHEAD = Math.round(leftAfter(16)) + GOLD_DEBT;

// ---- Texts as the screens write them ----

const grouped = new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 0 });
const withKurus = new Intl.NumberFormat('tr-TR', { minimumFractionDigits: 2, maximumFractionDigits: 2 });
/** ₺78.763 */
const lira = (kurus) => `₺${grouped.format(Math.round(kurus / 100))}`;
/** ₺78.763,29 */
const liraKurus = (kurus) => `₺${withKurus.format(kurus / 100)}`;
/** "%20 azaldı" for a change that happened, "%20 azalacak" for one the plan foresees. */
const percentChange = (from, to, ahead = false) =>
  `%${Math.round(Math.abs((to / from - 1) * 100))} ${to < from ? (ahead ? 'azalacak' : 'azaldı') : ahead ? 'artacak' : 'arttı'}`;
const share = (part) => `%${Math.round((part / TOTAL) * 100)}`;

// ---- Reading the page ----

/** The element's visible text as trimmed, non-empty lines. */
async function linesOf(locator) {
  return (await locator.innerText())
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
}

/**
 * Waits until the lines follow one another in the element's text. Screens
 * draw what is below their first screenful a frame or two later (Today's
 * chart, the rest of a list), so the lines may not be there yet when the
 * screen's title is.
 */
async function shows(locator, lines, what) {
  const wanted = lines.join('\n');
  let text = '';
  const drawn = async () => (text = (await linesOf(locator)).join('\n')).includes(wanted);
  await waitFor(drawn, what).catch(() => {});
  check(text.includes(wanted), `${what}: expected the lines ${JSON.stringify(lines)} in:\n${text}`);
}

/** The drawer's facts, term to value. */
function facts(page) {
  return page.locator('.modal.drawer dl.ay-info').evaluate((dl) => {
    const out = {};
    for (const dt of dl.querySelectorAll('dt')) out[dt.textContent.trim()] = dt.nextElementSibling?.textContent.trim();
    return out;
  });
}

async function enterRate(page, button, typed) {
  await page.locator('.ay-fx button', { hasText: button }).click();
  await page.locator('.ay-fx input').fill(typed);
  await page.locator('.ay-fx input').press('Enter');
  await page.locator('.ay-fx-line', { hasText: typed }).waitFor();
}

/** The open drawer of the loan: what is paid of it, what is left, and its next installment. */
async function readsTheLoan(page, how) {
  const drawer = page.locator('.modal.drawer');
  const loanFacts = await facts(page);
  same(
    [loanFacts['Taksitler'], loanFacts['Kalan borç'], loanFacts['Taksit tutarı']],
    [`${PAID} / ${COUNT} ödendi`, `${liraKurus(LOAN_LEFT)} (yaklaşık)`, liraKurus(INSTALLMENT)],
    `loan drawer, ${how}`,
  );
  // The paid installments are dated on their due dates, the next one is January's.
  same((await linesOf(drawer)).filter((line) => line === 'Tamamı ödendi').length, PAID, `installments in the payment history, ${how}`);
  await shows(drawer, ['Sonraki ödeme', '22 gün', liraKurus(INSTALLMENT), 'Son gün Salı, 5 Ocak 2027'], `loan next payment, ${how}`);
}

/** The page again, its clock standing still on the day of the numbers. */
async function startOnTheDay(page) {
  await page.clock.setFixedTime(NOW);
  await page.reload();
  await pageDrawn(page);
  await page.locator('.window').waitFor();
}

/** Pays `typed` in the open drawer's "Ödeme gir (code)" form; resolves once the drawer shows what is left. */
async function payInUnit(page, code, typed, left) {
  const drawer = page.locator('.modal.drawer');
  await drawer.locator('.ay-fx button', { hasText: `Ödeme gir (${code})` }).click();
  await drawer.getByLabel(`Ödediğin tutar (${code})`).fill(typed);
  await drawer.getByLabel(`Ödediğin tutar (${code})`).press('Enter');
  await waitFor(async () => (await facts(page))['Kalan'] === left, `what is left after paying ${typed} ${code}`);
}

/** Takes the payment just saved back with the toast's "Geri al". */
async function undoPayment(page, left) {
  await page.locator('.od-toast', { hasText: 'Ödeme kaydedildi' }).getByRole('button', { name: 'Geri al' }).click();
  await waitFor(async () => (await facts(page))['Kalan'] === left, 'what is left after the undo');
}

async function openTab(page, label) {
  await page.locator(`.sidebar .nav[aria-label="${label}"]`).click();
  await page.locator('.screen-head h1', { hasText: label }).waitFor();
}

export default [
  {
    name: 'a portfolio typed in by hand: loan under way, dollar and gold debts with rates, a variable bill paid',
    store: 'vault',
    async run({ page }) {
      await startOnTheDay(page);
      const drawer = page.locator('.modal.drawer');

      await openAddForm(page, 'Taksitli banka kredisi');
      await page.locator('.ek-bank').first().click();
      await page.locator('#ek-name').fill('İhtiyaç kredisi');
      await page.locator('#ek-amount').fill(withKurus.format(INSTALLMENT / 100));
      await page.locator('#ek-first').fill('2026-03-05');
      await page.locator('#ek-count').fill(String(COUNT));
      same(await page.locator('#ek-paid').inputValue(), String(PAID), 'installments paid by default');
      await page.locator('.ek-diger-head').click();
      await page.locator('#ek-rate').fill('2');
      await page.locator('#ek-principal').fill('120.000');
      await page.locator('#ek-drawn').fill('2026-02-05');
      await submitToDrawer(page);
      await readsTheLoan(page, 'typed into the form');
      await closeLayer(page);

      await openAddForm(page, 'Kişiye borç');
      await typePersonalDebt(page, { person: 'Arda', unit: 'USD', amount: '1.500', installment: '500', count: '3', first: '2027-01-05' });
      await submitToDrawer(page);
      await enterRate(page, 'Bugünün kurunu gir', '42,50');
      same((await facts(page))['TL karşılığı'], `≈ ${liraKurus(USD_DEBT)}`, 'dollar debt in lira');
      await shows(drawer, ['Sonraki ödeme', 'tahmini · 22 gün', `500 USD · ${liraKurus(USD_INSTALLMENT)} (yaklaşık)`], 'dollar installment in dollars, then lira');
      await closeLayer(page);

      await openAddForm(page, 'Kişiye borç');
      await typePersonalDebt(page, { person: 'Ayşe', unit: 'XAU_G', amount: '22,5' });
      await submitToDrawer(page);
      await enterRate(page, 'Bugünün gram fiyatını gir', '3.100');
      const goldFacts = await facts(page);
      same([goldFacts['Borç'], goldFacts['TL karşılığı']], ['22,5 gr', `≈ ${liraKurus(GOLD_DEBT)}`], 'gold debt');
      await closeLayer(page);

      await openAddForm(page, 'Düzenli ödeme');
      await page.locator('.ek-bank', { hasText: 'Elektrik' }).click();
      await page.locator('#ek-amount').fill('1.200');
      await page.locator('#ek-degisken').check();
      await page.locator('#ek-first').fill('2026-12-10');
      await submitToDrawer(page);
      await drawer.locator('.btn-isaretle').click();
      await page.locator('.od-opt', { hasText: 'başka tutar' }).click();
      await page.locator('.od-other input').fill(withKurus.format(BILL / 100));
      await page.locator('.modal button[type=submit]').click();
      await closeModalsAfterPay(page);

      await openTab(page, 'Ödemeler');
      const hero = page.locator('.od-hero');
      await shows(hero, ['Toplam borç', lira(TOTAL)], 'total debt in Ödemeler');
      await shows(hero, ['Bu ay en az', '₺0'], 'this month, the bill paid');
      await shows(page.locator('#bc-kredi'), ['İhtiyaç kredisi', `${COUNT - PAID} taksit kaldı · ${lira(INSTALLMENT)}/ay`, lira(LOAN_LEFT)], 'loan row');
      await shows(
        page.locator('#bc-kisi'),
        ['Kişiye borç', lira(PERSONAL), '(yaklaşık)', 'Arda', '1.500 USD · sonraki 5 Oca 2027', `≈ ${lira(USD_DEBT)}`],
        'dollar debt row',
      );
      await shows(page.locator('#bc-kisi'), ['Ayşe', '22,5 gr · vadesiz', `≈ ${lira(GOLD_DEBT)}`], 'gold debt row');
      await shows(page.locator('#bc-duzenli'), ['Elektrik', 'Aylık · Sonraki 11 Oca 2027', lira(BILL)], 'the bill, no longer overdue');

      // The bill paid at what it came to is paid in full, and sets the next estimate.
      await page.locator('#bc-duzenli .bc-row', { hasText: 'Elektrik' }).click();
      await shows(drawer, ['Sonraki ödeme', 'tahmini · 28 gün', `${liraKurus(BILL)} (yaklaşık)`], 'next bill estimate');
      await shows(drawer, ['Tamamı ödendi', '14 Ara', liraKurus(BILL)], 'bill payment');
      await closeLayer(page);

      await openTab(page, 'Bugün');
      const summary = page.locator('.defter');
      await shows(summary, ['Bu ay en az', '₺0', 'Toplam borç', `${lira(TOTAL)} (yaklaşık)`], 'Today summary');
      // January: the loan's installment, the first dollar installment and the bill's estimate.
      const january = INSTALLMENT + USD_INSTALLMENT + BILL;
      await shows(page.locator('main'), ['Önümüzdeki 12 ay', 'Yoğun ay', lira(january), 'Oca'], 'January in the twelve months');
      await shows(page.locator('main'), [`Normal bir ay ${lira(INSTALLMENT + BILL)} · kart tutarları tahmini`], 'a normal month');

      await openTab(page, 'Analiz');
      const card = (title) => page.locator('.an-kart', { has: page.locator('.an-baslik', { hasText: title }) });
      await shows(
        card('Gidişat'),
        [lira(TOTAL), `Son 3 ayda ${percentChange(THEN, TOTAL)} · planlı ödemelerle 6 ay sonra ${percentChange(TOTAL, AHEAD, true)}`],
        'trend',
      );
      await shows(card('Borç dağılımı'), ['Kişiye borç', share(PERSONAL), lira(PERSONAL), 'Krediler', share(LOAN_LEFT), lira(LOAN_LEFT)], 'distribution');
      await shows(card('12 aylık ödeme yükü'), [lira(INSTALLMENT + BILL)], 'a normal month in the load');
      await shows(card('Faizin maliyeti'), ['İhtiyaç kredisi', `bu ay ${lira(INTEREST)}`, 'aylık %2,6'], 'interest this month');
      await shows(card('Faturalar'), [lira(BILL), `Son 12 ayda · bu yıl ${lira(BILL)}`, 'Elektrik', lira(BILL)], 'bills');
    },
  },
  {
    name: 'the same loan imported from a file with what is left of it: the figures of the form',
    store: 'vault',
    async run({ page }) {
      await startOnTheDay(page);
      await page.locator('button.add').click();
      await page.locator('.ek-tile-excel').click();
      // Row 10 of the file: 120.000 at 2 % a month, 24 installments of
      // 6.783,88 from 5 March, and 14 installments' worth left: not the
      // principal left, which the preview says, offering both readings.
      await page.locator('.ak-dosya input[type=file]').setInputFiles(path.join(webDir, 'import', 'fixtures', 'mixed-rows.csv'));
      const preview = page.locator('.ak-liste li', { hasText: 'İhtiyaç kredisi' });
      same(
        (await preview.innerText()).replace(/\s+/g, ' '),
        'Satır 10 İhtiyaç kredisi hazır · kalan borç tarihlerle uyuşmuyor; birini seç Satır 10: hangisi doğru? ' +
          `Tarihlere göre: ${PAID} / ${COUNT} taksit ödenmiş, kalan borç ${liraKurus(LOAN_LEFT)} (yaklaşık) ` +
          `Kalan borca göre: ${PAID} / ${COUNT} taksit ödenmiş, kalan borç ${liraKurus(14 * INSTALLMENT)}`,
        'the two readings of the row',
      );
      await preview.getByRole('radio', { name: /^Tarihlere göre/ }).check();
      await page.locator('.modal-foot .btn-primary').click();
      await page.locator('.ak-ok .ghost').click();
      await page.locator('.modal').waitFor({ state: 'detached' });

      await openTab(page, 'Ödemeler');
      const loanRow = page.locator('#bc-kredi .bc-row', { hasText: 'İhtiyaç kredisi' });
      await shows(loanRow, ['İhtiyaç kredisi', `${COUNT - PAID} taksit kaldı · ${lira(INSTALLMENT)}/ay`, lira(LOAN_LEFT)], 'imported loan row');
      await loanRow.click();
      await page.locator('.modal.drawer').waitFor();
      await readsTheLoan(page, 'imported');
    },
  },
  {
    name: 'debts in grams and euros paid in their units, taken back, and paid beyond what is left',
    store: 'vault',
    async run({ page }) {
      await startOnTheDay(page);
      const drawer = page.locator('.modal.drawer');

      // Gold is kept to the milligram: a comma before three digits is the decimal mark.
      await openAddForm(page, 'Kişiye borç');
      await typePersonalDebt(page, { person: 'Ayşe', unit: 'XAU_G', amount: '37,250' });
      await submitToDrawer(page);
      same((await facts(page))['Borç'], '37,25 gr', 'gold debt as typed');
      await payInUnit(page, 'gr', '5,125', '32,125 gr');
      await undoPayment(page, '37,25 gr');
      await drawer.locator('.ay-fx button', { hasText: 'Ödeme gir (gr)' }).click();
      await drawer.getByLabel('Ödediğin tutar (gr)').fill('40');
      same(await drawer.locator('.ay-fazla').textContent(), 'Kalan 37,25 gr; fazlası (2,75 gr) alacak olarak görünür.', 'gold overpayment said first');
      await drawer.getByLabel('Ödediğin tutar (gr)').press('Enter');
      await waitFor(async () => (await facts(page))['Fazla ödenen'] === '2,75 gr', 'the gold credit');
      same((await facts(page))['Kalan'], '0 gr', 'gold debt paid off');
      await closeLayer(page);

      // Two installments of 500 euros; the first paid and taken back, then 1.200 paid.
      await openAddForm(page, 'Kişiye borç');
      await typePersonalDebt(page, { person: 'Can', unit: 'EUR', amount: '1.000', installment: '500', count: '2', first: '2027-01-05' });
      await submitToDrawer(page);
      await payInUnit(page, 'EUR', '500', '500 EUR');
      await undoPayment(page, '1.000 EUR');
      await payInUnit(page, 'EUR', '1.200', '0 EUR');
      same((await facts(page))['Fazla ödenen'], '200 EUR', 'the euro credit');
      await closeLayer(page);

      // What was stored, undone included, reads the same after a restart.
      await startOnTheDay(page);
      await openTab(page, 'Ödemeler');
      for (const [person, left, over] of [
        ['Ayşe', '0 gr', '2,75 gr'],
        ['Can', '0 EUR', '200 EUR'],
      ]) {
        await page.locator('#bc-kisi .bc-row', { hasText: person }).click();
        await drawer.waitFor();
        const stored = await facts(page);
        same([stored['Kalan'], stored['Fazla ödenen']], [left, over], `${person}'s debt after a restart`);
        await closeLayer(page);
      }
    },
  },
];

/** After "Ödemeyi kaydet": the dialog and the drawer under it closed. */
async function closeModalsAfterPay(page) {
  await page.locator('#od-pay-form').waitFor({ state: 'detached' });
  if ((await page.locator('.modal').count()) > 0) await closeLayer(page);
}

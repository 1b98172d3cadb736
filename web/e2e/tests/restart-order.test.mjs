// Items keep the order they were added in after the program starts again:
// the vault hands records back in id order, so a new item's id must not put
// it anywhere else than where it was listed when it was added.

import { same } from '../harness/checks.mjs';
import { openAddForm, submitAndClose } from '../harness/item-forms.mjs';

// Items of an older version carry random ids; these two sort after any other.
const OLD_CARD = 'ffffffff-ffff-4fff-bfff-fffffffffff0';
const OLD_LOAN = 'ffffffff-ffff-4fff-bfff-fffffffffff1';

const seeded = {
  portfolio: {
    cards: [
      {
        account: {
          source_id: OLD_CARD,
          limit: 5_000_000,
          terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [],
        },
      },
    ],
    loans: [
      {
        id: OLD_LOAN,
        principal: null,
        installment_amount: 250_000,
        count: 12,
        first_date: '2030-01-15',
        frequency: 'monthly',
        drawn_on: null,
        tax_profile: 'individual',
        rates: [],
        balance_snapshots: [],
      },
    ],
  },
  labels: new Map([
    [OLD_CARD, { name: 'Eski Kart' }],
    [OLD_LOAN, { name: 'Eski Kredi' }],
  ]),
};

async function addCard(page, name, day) {
  await openAddForm(page, 'Kredi kartı');
  await page.locator('.ek-bank').first().click();
  await page.locator('#ek-name').fill(name);
  await page.locator('#ek-day').fill(day);
  await submitAndClose(page);
}

async function addLoan(page, name) {
  await openAddForm(page, 'Taksitli banka kredisi');
  await page.locator('.ek-bank').first().click();
  await page.locator('#ek-name').fill(name);
  await page.locator('#ek-amount').fill('3.000');
  await page.locator('#ek-first').fill('2030-02-01');
  await page.locator('#ek-count').fill('12');
  await submitAndClose(page);
}

const names = (locator) => locator.evaluateAll((nodes) => nodes.map((n) => n.getAttribute('title') ?? n.textContent));

/** The orders a user sees: Today's card deck, the cards and the loans of Ödemeler. */
async function orders(page) {
  await page.locator('.sidebar .nav[aria-label="Bugün"]').click();
  await page.locator('.deck-card').first().waitFor();
  const today = await names(page.locator('.deck-card'));
  await page.locator('.sidebar .nav[aria-label="Ödemeler"]').click();
  await page.locator('#bc-kredi .bc-row').first().waitFor();
  const cards = await names(page.locator('.od-kart'));
  const loans = await page.locator('#bc-kredi .bc-row-main b').allTextContents();
  return { today, cards, loans };
}

export default [
  {
    name: 'items added after older ones keep their places when a second host opens the vault',
    store: 'vault',
    seed: () => seeded,
    async run({ page, startHost, openPage, host }) {
      await page.locator('.window').waitFor();
      await addCard(page, 'Yeni Kart 1', '20');
      await addCard(page, 'Yeni Kart 2', '3');
      await addLoan(page, 'Yeni Kredi');

      const before = await orders(page);
      same(
        before.today,
        ['Eski Kart ayrıntısı', 'Yeni Kart 1 ayrıntısı', 'Yeni Kart 2 ayrıntısı'],
        "Today's cards in the order they were added",
      );
      same(before.loans, ['Eski Kredi', 'Yeni Kredi'], 'loans in the order they were added');

      await page.context().close();
      await host.stop();
      const second = await startHost();
      const reopened = await openPage(second, 'vault');
      await reopened.locator('.window').waitFor();
      same(await orders(reopened), before, 'the orders after a restart');
    },
  },
];

// The item forms against a seeded vault: a variable recurring payment paid
// from a card and a dollar debt in three installments, as stored after a reload.

import { check, pageDrawn, same } from '../harness/checks.mjs';
import { openAddForm, submitAndClose, typePersonalDebt } from '../harness/item-forms.mjs';

const seeded = {
  portfolio: {
    owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }],
    cards: [
      {
        owner_id: 'ev',
        account: {
          source_id: 'ev-kart',
          limit: 5_000_000,
          terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [],
        },
      },
    ],
  },
  labels: new Map([['ev-kart', { name: 'Ev Kartı', bank_id: 'akbank', bank: 'Akbank' }]]),
};

export default [
  {
    name: 'a variable payment from a card and a dollar debt in installments are stored as typed',
    store: 'vault',
    seed: () => seeded,
    async run({ page, host }) {
      await page.locator('.window').waitFor();

      await openAddForm(page, 'Düzenli ödeme');
      await page.locator('.ek-bank', { hasText: 'Elektrik' }).click();
      same(await page.locator('#ek-name').inputValue(), 'Elektrik', 'name from the category');
      await page.locator('#ek-amount').fill('1.840,50');
      await page.locator('#ek-degisken').check();
      same(await page.locator('label[for=ek-amount]').innerText(), 'Yaklaşık tutar', 'amount label of a variable bill');
      await page.locator('#ek-first').fill('2026-12-18');
      await page.locator('.ek-diger-head').click();
      await page.locator('#ek-source').selectOption('ev-kart');
      check((await page.locator('.sahip-kartta').count()) === 1, 'the card note is not shown');
      await submitAndClose(page);

      await openAddForm(page, 'Kişiye borç');
      await typePersonalDebt(page, { person: 'Arda', unit: 'USD', amount: '1.500', installment: '500', count: '3', first: '2027-01-05' });
      await submitAndClose(page);

      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      const records = await host.records();
      const recurring = records.find((r) => r.entity === 'obligations' && r.data.kind === 'recurring');
      const label = records.find((r) => r.entity === 'labels' && r.id === recurring?.id);
      same(
        [recurring?.data.source_id, recurring?.data.installment_amount, label?.data.degisken, label?.data.category, label?.data.name],
        ['ev-kart', 184_050, true, 'Elektrik', 'Elektrik'],
        'recurring payment',
      );
      const debt = records.find((r) => r.entity === 'obligations' && r.data.kind === 'personal_debt');
      check(debt !== undefined, `no debt among ${JSON.stringify(records.map((r) => [r.entity, r.data.kind]))}`);
      same(
        [debt.data.unit, debt.data.principal, debt.data.installment_amount, debt.data.count, debt.data.first_date, debt.data.owner_id],
        ['USD', 150_000, 50_000, 3, '2027-01-05', 'ev'],
        'debt',
      );
    },
  },
];

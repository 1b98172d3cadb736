// The Payments screen in Chromium: the card row follows the window's width,
// every card button has a name of its own, and a card opens its drawer.

import { check, same, waitFor } from '../harness/checks.mjs';

async function openPayments(page) {
  await page.locator('.sidebar .nav[aria-label="Ödemeler"]').click();
  await page.locator('.screen.bc').waitFor();
}

const cardNames = (page) => page.locator('.od-kart').evaluateAll((buttons) => buttons.map((b) => b.getAttribute('title')));

// Two cards of one bank and one of another, all cut on the 5th.
const card = (id, owner) => ({
  owner_id: owner,
  account: {
    source_id: id,
    limit: 5_000_000,
    terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
    statements: [],
  },
});
const twoOfOneBank = {
  portfolio: {
    owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }],
    cards: [card('bonus', 'ev'), card('miles', 'ev'), card('axess', 'ev')],
  },
  labels: new Map([
    ['bonus', { name: 'Bonus', bank_id: 'garanti', bank: 'Garanti BBVA' }],
    ['miles', { name: 'Miles&Smiles', bank_id: 'garanti', bank: 'Garanti BBVA' }],
    ['axess', { name: 'Axess', bank_id: 'akbank', bank: 'Akbank' }],
  ]),
};

export default [
  {
    name: 'the card row shows as many cards as its width holds, and changes with the window',
    store: 'demo',
    async run({ page }) {
      await page.setViewportSize({ width: 1280, height: 800 });
      await openPayments(page);
      const shown = () => page.locator('.od-kart').count();
      await waitFor(async () => (await shown()) === 3, 'three cards at 1280 px');
      same(await page.locator('.od-tumu').textContent(), 'Tümü ›', 'all-cards button with every card shown');
      await page.setViewportSize({ width: 900, height: 800 });
      await waitFor(async () => (await shown()) === 2, 'two cards at 900 px');
      same(await page.locator('.od-tumu').textContent(), 'Tümü (3) ›', 'all-cards button with a card left out');
      await page.setViewportSize({ width: 700, height: 800 });
      await waitFor(async () => (await shown()) === 1, 'one card at 700 px');
      await page.locator('.od-tumu').click();
      await page.locator('.screen.kt').waitFor();
    },
  },
  {
    name: "two cards of one bank have different names, and a card's drawer gives the focus back on Escape",
    store: 'vault',
    seed: () => twoOfOneBank,
    async run({ page }) {
      await openPayments(page);
      const names = await cardNames(page);
      same([...names].sort(), ['Akbank · Axess ayrıntısı', 'Garanti · Bonus ayrıntısı', 'Garanti · Miles&Smiles ayrıntısı'], 'card names');
      check(new Set(names).size === names.length, 'the card names differ');

      const milesCard = page.locator('.od-kart[title="Garanti · Miles&Smiles ayrıntısı"]');
      await milesCard.focus();
      await page.keyboard.press('Enter');
      const drawer = page.locator('section.modal.drawer');
      await drawer.waitFor();
      same(await drawer.getAttribute('aria-label'), 'Miles&Smiles', 'drawer title');
      await page.keyboard.press('Escape');
      await drawer.waitFor({ state: 'detached' });
      await waitFor(() => milesCard.evaluate((button) => document.activeElement === button), 'focus back on the card');
    },
  },
];

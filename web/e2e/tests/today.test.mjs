// Today in Chromium over the demo store (Saturday 14 November 2026): the
// date, the card deck and its keys, the seven-day strip, and the due-finder
// jump.

import { check, same, waitFor } from '../harness/checks.mjs';

const activeTab = (page) => page.locator('.nav.active .nav-yazi').textContent();
const focusedLabel = (page) => page.evaluate(() => document.activeElement?.closest('label')?.querySelector('span')?.textContent ?? null);

const dueFinderJump = {
  name: '"Vade bul" from Today lands on Kartlar with the focus in "Tutar"; from Kartlar nothing jumps to the top',
  async run({ page }) {
    await page.locator('.screen .row-hero').waitFor();
    await page.locator('.hz-dugmeler .hz-vade').click();
    await waitFor(async () => (await focusedLabel(page)) === 'Tutar', 'the focus in "Tutar"');
    same(await activeTab(page), 'Kartlar', 'tab after the jump');

    // On Kartlar already: the panel is scrolled to, the main area is not
    // sent to the top first.
    await page.evaluate(() => {
      document.querySelector('main').scrollTop = 0;
      document.activeElement?.blur();
    });
    const tops = [];
    await page.exposeFunction('recordTop', (top) => tops.push(top));
    await page.evaluate(() => {
      const main = document.querySelector('main');
      main.addEventListener('scroll', () => window.recordTop(main.scrollTop));
    });
    await page.evaluate(() => document.querySelector('main').scrollTo(0, 200));
    // The sidebar's button: pressing the top bar's would scroll it into view first.
    await page.locator('.hizli-kenar .hz-vade').click();
    await waitFor(async () => (await focusedLabel(page)) === 'Tutar', 'the focus in "Tutar" again');
    check(!tops.slice(1).includes(0), `main went back to the top: ${tops.join(', ')}`);
  },
};

/**
 * Waits for the Cards screen to draw the due finder (its own helper adds the
 * panel at the screen's end); join this to the list then.
 */
export const waitingForCards = [dueFinderJump];

export default [
  {
    name: 'the date, the cards of the deck in portfolio order, and the first card under it',
    async run({ page }) {
      // The screen shown: the others, drawn ahead, are kept in the page hidden.
      const screen = page.locator('main > .ekran:not([hidden])');
      await screen.locator('.screen .row-hero').waitFor();
      same(await screen.locator('.screen-head h1').textContent(), 'Bugün', 'heading');
      same(await screen.locator('.screen-head p').textContent(), 'Cumartesi, 14 Kasım', 'date');
      same(
        await screen.locator('.deck-card').evaluateAll((cards) => cards.map((c) => c.getAttribute('title'))),
        ['İş Kartı ayrıntısı', 'Şahsi Kart ayrıntısı', 'Bonus ayrıntısı'],
        'deck',
      );
      same(await screen.locator('.deck-cap > span').first().textContent(), 'İş Kartı', 'caption');
      // The deck fans out: each card further right and smaller than the one before.
      const boxes = await screen.locator('.deck-card').evaluateAll((cards) => cards.map((c) => c.getBoundingClientRect()).map((r) => [r.left, r.width]));
      check(boxes[0][0] < boxes[1][0] && boxes[1][0] < boxes[2][0], `deck not fanned out: ${JSON.stringify(boxes)}`);
      check(boxes[0][1] > boxes[1][1] && boxes[1][1] > boxes[2][1], `deck cards not scaled down: ${JSON.stringify(boxes)}`);
    },
  },
  {
    name: 'Enter or Space on a deck card reached by Tab opens that card\'s drawer',
    async run({ page, fixture }) {
      await fixture('today');
      await page.locator('.deck-card').first().waitFor();
      // Tab through the hero to the deck.
      for (let presses = 0; presses < 30; presses++) {
        await page.keyboard.press('Tab');
        if (await page.evaluate(() => document.activeElement?.classList.contains('deck-card'))) break;
      }
      same(await page.evaluate(() => document.activeElement?.getAttribute('title')), 'İş Kartı ayrıntısı', 'first deck card focused');
      const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
      same(outline, 'solid', 'focus outline');
      await page.keyboard.press('Enter');
      same(await page.locator('#katman').textContent(), '{"type":"detail","ref":"is"}', 'layer after Enter');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Space');
      same(await page.locator('#katman').textContent(), '{"type":"detail","ref":"sahsi"}', 'layer after Space');
      check((await page.evaluate(() => window.scrollY)) === 0, 'Space scrolled the page');
    },
  },
  {
    name: 'a day of the seven-day strip opens the Calendar',
    async run({ page }) {
      await page.locator('.bg-gunler button').first().waitFor();
      const days = page.locator('.bg-gunler button');
      same(await days.count(), 7, 'days');
      same(await days.nth(2).getAttribute('aria-label'), 'Pzt 16 ₺12.450, 1 ödeme: İş Kartı ₺12.450, takvimde aç', 'Monday');
      await days.nth(2).click();
      await waitFor(async () => (await activeTab(page)) === 'Takvim', 'the Calendar tab');
      same(await page.locator('main > .ekran:not([hidden]) .screen h1').textContent(), 'Takvim', 'screen');
    },
  },
];

// The Calendar in a real layout engine: a day asked for from Today's strip,
// where the day pop-up is placed, and the container rule that turns a grid
// of amounts into a grid of items.

import { check, same, waitFor } from '../harness/checks.mjs';
import { chooseTheme, seriousFindings, settled } from '../harness/layout-checks.mjs';
import { todayInIstanbul } from '../../state/today-in-istanbul.ts';
import { benchState } from '../../test-support/bench-portfolio.ts';
import { addDays } from '../../engine/index.ts';
import { sampleToday } from '../../state/sample-data.ts';
import { weekStartMonday } from '../../text/date-labels.ts';

const SIZE = { width: 1400, height: 900 };

async function openCalendar(page) {
  await page.setViewportSize(SIZE);
  await page.locator('nav button[aria-label="Takvim"]').click();
  await page.locator('.tk-grid .tk-cell').first().waitFor();
}

const box = (locator) => locator.evaluate((el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});

/** The pop-up once it has been placed (it stays hidden until then). */
async function placedPopover(page) {
  const pop = page.locator('.tk-pop');
  await waitFor(async () => (await pop.count()) === 1 && (await pop.evaluate((el) => getComputedStyle(el).visibility)) === 'visible', 'the placed pop-up');
  return pop;
}

/** Only the bar, the filters and the grid stay in the panel, so the grid's last row ends at its bottom. */
const gridOnly = (page) =>
  page.addStyleTag({ content: '.tk-month > :not(.tk-bar, .tk-suz, .tk-grid, .tk-pop) { display: none !important; }' });

export default [
  {
    name: 'a day of the Today strip opens the month with that day chosen and its pop-up open, next in the tab order; two weeks start on its Monday',
    async run({ page }) {
      await page.setViewportSize(SIZE);
      const strip = page.locator('.bg-gunler button');
      await strip.first().waitFor();
      // The strip runs from today; its last day is often in another week, at times in another month.
      const askFromToday = async (k) => {
        await page.locator('nav button[aria-label="Bugün"]').click();
        await strip.nth(k).click();
        const asked = addDays(sampleToday, k);
        await page.locator(`.tk-grid .tk-cell[data-date="${asked}"]`).waitFor();
        return asked;
      };

      const asked = await askFromToday(6);
      const cell = page.locator(`.tk-grid .tk-cell[data-date="${asked}"]`);
      same(await page.locator('.tk-seg button[aria-pressed="true"]').innerText(), 'Ay', 'the view');
      same(await cell.getAttribute('aria-pressed'), 'true', 'the asked day chosen');
      same(await page.locator('.tk-grid .tk-cell[aria-pressed="true"]').count(), 1, 'days chosen');
      const pop = await placedPopover(page);
      check((await pop.getAttribute('aria-label')).startsWith(`${Number(asked.slice(8))} `), 'the pop-up is of the asked day');

      // From the chosen day, Tab reaches its pop-up before the agenda's rows.
      await cell.focus();
      await page.keyboard.press('Tab');
      check(await pop.evaluate((el) => el.contains(document.activeElement)), 'Tab from the chosen day left the pop-up out');

      // Another day of the strip after a way back to Today.
      const again = await askFromToday(0);
      same(await page.locator(`.tk-grid .tk-cell[data-date="${again}"]`).getAttribute('aria-pressed'), 'true', 'the second day chosen');
      await placedPopover(page);

      await askFromToday(6);
      same(await cell.getAttribute('aria-pressed'), 'true', 'the asked day chosen again');
      await page.locator('.tk-seg button', { hasText: '2 Hafta' }).click();
      same(await page.locator('.tk-grid .tk-cell').first().getAttribute('data-date'), weekStartMonday(asked), 'the first of the two weeks');
      same(await page.locator('.tk-grid .tk-cell').count(), 14, 'days in two weeks');
    },
  },
  {
    name: 'the pop-up of a day in the last column opens to its left, and of the last row keeps 8 px above the panel bottom',
    async run({ page }) {
      await openCalendar(page);
      await gridOnly(page);
      const panel = page.locator('.tk-month');
      const panelBox = () =>
        panel.evaluate((el) => {
          const r = el.getBoundingClientRect();
          return { top: r.top + el.clientTop, bottom: r.top + el.clientTop + el.clientHeight };
        });
      const dates = await page.locator('.tk-grid .tk-cell').evaluateAll((cells) => cells.map((c) => c.dataset.date));
      const weekday = (date) => new Date(`${date}T12:00:00Z`).getUTCDay();
      const cellOf = (date) => page.locator(`.tk-grid .tk-cell[data-date="${date}"]`);

      // The first Sunday of the month.
      const sunday = cellOf(dates.find((date) => weekday(date) === 0));
      await sunday.click();
      let pop = await placedPopover(page);
      const [cellAt, popAt] = [await box(sunday), await box(pop)];
      check(popAt.right <= cellAt.left, `the pop-up (right ${popAt.right}) overlaps the Sunday cell (left ${cellAt.left})`);

      // The Monday of the last row, so the pop-up would reach past the panel.
      const last = cellOf(dates.findLast((date) => weekday(date) === 1));
      await last.click();
      pop = await placedPopover(page);
      const [lastAt, lastPop, inside] = [await box(last), await box(pop), await panelBox()];
      check(lastPop.top < lastAt.top, 'the pop-up did not move up from the last row');
      check(Math.abs(inside.bottom - lastPop.bottom - 8) < 1, `the pop-up ends ${inside.bottom - lastPop.bottom} px above the panel bottom, not 8`);
      check(lastPop.left >= lastAt.right, 'the pop-up of a Monday opens to its right');
    },
  },
  {
    name: 'a grid 699 px wide shows amounts, one 700 px wide lists the items',
    async run({ page }) {
      await openCalendar(page);
      const shown = () =>
        page.evaluate(() => {
          const visible = (selector) =>
            [...document.querySelectorAll(selector)].some((el) => getComputedStyle(el).display !== 'none');
          return { kalemler: visible('.tk-kalemler'), tutarlar: visible('.tk-cell-amt:not(.toplam)'), seritler: visible('.tk-strips') };
        });
      const widen = (px) => page.evaluate((w) => (document.querySelector('.tk-grid').style.width = `${w}px`), px);

      for (const [width, expected] of [
        [699, { kalemler: false, tutarlar: true, seritler: true }],
        [700, { kalemler: true, tutarlar: false, seritler: false }],
      ]) {
        await widen(width);
        same(await page.locator('.tk-grid').evaluate((el) => el.getBoundingClientRect().width), width, 'grid width');
        same(await shown(), expected, `what a ${width}-px grid shows`);
      }
    },
  },
  {
    name: 'a month of many payments: the grey texts of the busiest days, the most tinted, stay legible in both themes',
    store: 'vault',
    // The page's own day: the portfolio is laid out around it.
    seed: () => benchState(20, todayInIstanbul()),
    async run({ page }) {
      await openCalendar(page);
      for (const theme of ['Koyu', 'Açık']) {
        await chooseTheme(page, theme);
        await settled(page);
        same(await seriousFindings(page, '.tk-grid'), [], `axe in the grid, ${theme}`);
      }
    },
  },
];

// The window's frame in Chromium: the store it chooses, the profile chooser,
// the collapsed sidebar across a reload, a screen whose chunk does not arrive.

import { check, pageDrawn, same, savesState } from '../harness/checks.mjs';

const profiles = (page) => page.locator('.unit select option').allTextContents();
const collapsed = (page) => page.locator('.window').evaluate((w) => w.classList.contains('kenar-dar'));

// Two profiles, a card in each, and a payment: enough to tell the vault's
// state from the sample's.
const seeded = {
  portfolio: {
    owners: [
      { id: 'ev', name: 'Ev', color: '#19b5a8' },
      { id: 'dukkan', name: 'Dükkan', color: '#4c7dff' },
    ],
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
      {
        owner_id: 'dukkan',
        account: {
          source_id: 'dukkan-kart',
          limit: 9_000_000,
          terms: [{ statement_day: 20, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [],
        },
      },
    ],
  },
  labels: new Map([
    ['ev-kart', { name: 'Ev kartı', bank_id: 'garanti', bank: 'Garanti BBVA' }],
    ['dukkan-kart', { name: 'Dükkan kartı', bank_id: 'akbank', bank: 'Akbank' }],
  ]),
};

export default [
  {
    name: "the demo store shows the sample's profiles and never calls the host",
    store: 'demo',
    async run({ page, commands }) {
      await page.locator('.window').waitFor();
      same(await profiles(page), ['Tümü', 'Kişisel', 'Mavi Çini Atölyesi'], 'profiles');
      same(await page.locator('main > .ekran:not([hidden]) .screen h1').textContent(), 'Bugün', 'first screen');
      await page.waitForLoadState('networkidle');
      same(commands, [], 'host commands');
    },
  },
  {
    name: 'Ctrl+B collapses the sidebar, survives a reload, and is left alone in the search box',
    store: 'demo',
    async run({ page }) {
      await page.locator('.window').waitFor();
      same(await collapsed(page), false, 'collapsed at start');
      await page.keyboard.press('Control+b');
      same(await collapsed(page), true, 'collapsed after Ctrl+B');
      same(await page.locator('.kenar-dugme').getAttribute('aria-label'), 'Menüyü genişlet', 'button label');

      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      same(await collapsed(page), true, 'collapsed after a reload');

      await page.locator('.arama input').focus();
      await page.keyboard.press('Control+b');
      same(await collapsed(page), true, 'collapsed after Ctrl+B in the search box');
      await page.locator('.kenar-dugme').click();
      same(await collapsed(page), false, 'collapsed after the button');
    },
  },
  {
    name: "the main area's content starts beside the sidebar, wide or narrow, and the sidebar takes the presses over the main area",
    store: 'demo',
    async run({ page }) {
      await page.setViewportSize({ width: 1024, height: 700 });
      await page.locator('main > .ekran:not([hidden]) .row-hero').waitFor();
      for (const width of ['wide', 'narrow']) {
        const seen = await page.evaluate(() => {
          const sidebar = document.querySelector('.window > .sidebar').getBoundingClientRect();
          const starts = [...document.querySelectorAll('main > .topbar, main > .ekran:not([hidden]) > .screen')].map((e) => e.getBoundingClientRect().left);
          // The main area lies under the sidebar: a press on a sidebar button must reach it.
          const hidden = [...document.querySelectorAll('.window > .sidebar button')].filter((button) => {
            const box = button.getBoundingClientRect();
            const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            return box.width > 0 && box.bottom < innerHeight && !button.contains(hit);
          });
          return { gap: Math.min(...starts) - sidebar.right, starts: starts.length, hidden: hidden.map((b) => b.getAttribute('aria-label') ?? b.textContent) };
        });
        same(seen.starts, 2, `${width}: top bar and screen found`);
        check(seen.gap >= 27, `${width}: the content starts ${seen.gap}px from the sidebar's edge`);
        same(seen.hidden, [], `${width}: sidebar buttons covered`);
        if (width === 'wide') {
          await page.keyboard.press('Control+b');
          same(await collapsed(page), true, 'collapsed after Ctrl+B');
        }
      }
    },
  },
  {
    name: 'a seeded vault lists its own profiles, and loading writes nothing',
    store: 'vault',
    seed: () => seeded,
    async run({ page, commands }) {
      await page.locator('.window').waitFor();
      same(await profiles(page), ['Tümü', 'Ev', 'Dükkan'], 'profiles');
      await page.waitForLoadState('networkidle');
      same(
        commands.filter(savesState),
        [],
        'writes while loading',
      );
    },
  },
  {
    name: 'a screen whose chunk does not arrive says so, and draws once another try brings it',
    store: 'demo',
    async run({ page }) {
      const chunk = '**/assets/payments-screen-*.js';
      await page.route(chunk, (route) => route.abort());
      await page.reload();
      await pageDrawn(page);
      await page.locator('main .screen .row-hero').waitFor();
      await page.locator('.sidebar .nav[aria-label="Ödemeler"]').click();
      const failure = page.locator('main .hata-siniri[role="alert"]');
      same(await failure.locator('h2').textContent(), 'Bu bölüm yüklenemedi', 'failure heading');

      await page.unroute(chunk);
      await failure.getByRole('button', { name: 'Yeniden dene' }).click();
      await page.locator('main .screen-head h1', { hasText: 'Ödemeler' }).waitFor();
      same(await failure.count(), 0, 'failures left');
    },
  },
];

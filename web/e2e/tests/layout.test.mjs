// Every screen, sheet and drawer at the smallest window the program allows
// and at a wide one, in both themes: the top bar stays inside the window, no
// form row is wider than its sheet, the twelve-month chart's labels stay
// apart, and axe-core finds nothing serious or critical; text whose contrast
// axe cannot judge is measured from the pixels behind it. With very long bank,
// profile and item names, no text is cut without an ellipsis and the whole
// text in a title, and no text lies on other text. The window's background
// glows fade out with no edge where the box each is drawn in ends. The light
// look, which the window draws when it paints on the CPU, is checked the same
// way at the smallest window, and for what it leaves out: no blurred shadow,
// no gradient behind the page or a panel.

import { migrateLabelGradients } from '../../state/label-gradients.ts';
import { sampleLabels, samplePortfolio } from '../../state/sample-data.ts';
import { check, pageDrawn } from '../harness/checks.mjs';
import { imageDataOf } from '../harness/qr-photo.mjs';
import {
  checkAccessibleAndLegible,
  chooseTheme,
  cutText,
  heavyPaint,
  overlappingBoxes,
  overlappingText,
  settled,
  sheetOverflow,
  topBarOverflow,
} from '../harness/layout-checks.mjs';

const SIZES = [
  { width: 1024, height: 700 },
  { width: 1920, height: 1080 },
];
const THEMES = ['Koyu', 'Açık'];
const SCREENS = ['Bugün', 'Ödemeler', 'Kartlar', 'Takvim', 'Analiz', 'Hareketler'];

const sizeName = ({ width, height }) => `${width}×${height}`;


async function showScreen(page, title) {
  await page.locator('.sidebar nav .nav', { hasText: title }).click();
  await page.locator('main .screen h1', { hasText: title }).waitFor();
  // Today draws the rows below its first screenful a frame later: check them too.
  if (title === 'Bugün') await page.locator('main .screen .row-bottom').waitFor();
  await settled(page);
}

/** The window at `size` in `theme`. */
async function begin(page, size, theme) {
  await page.setViewportSize(size);
  await page.locator('.window').waitFor();
  await chooseTheme(page, theme);
}

/** Shows each of the screens in turn and checks it; `checkScreen` is told where it is. */
async function everyScreen(page, size, theme, checkScreen, screens = SCREENS) {
  await begin(page, size, theme);
  for (const screen of screens) {
    await showScreen(page, screen);
    await checkScreen(`${screen}, ${theme}, ${sizeName(size)}`);
  }
}

async function reopen(page) {
  await page.reload();
  await pageDrawn(page);
  await page.locator('.window').waitFor();
}

async function openAddForm(page, tile) {
  await page.locator('button.add').click();
  await page.locator('.ek-tile').filter({ has: page.getByText(tile, { exact: true }) }).click();
  await page.locator('#ek-form').waitFor();
  const more = page.locator('.ek-diger-head[aria-expanded="false"]');
  if (await more.count()) await more.click();
}

// Each sheet from a freshly loaded page; `open` leaves it on the screen.
const SHEETS = [
  ['the add sheet', async (page) => page.locator('button.add').click()],
  ['the card form', (page) => openAddForm(page, 'Kart')],
  ['the overdraft form', (page) => openAddForm(page, 'Hesap (KMH)')],
  ['the loan form', (page) => openAddForm(page, 'Kredi')],
  ['the installment plan form', (page) => openAddForm(page, 'Taksit')],
  ['the cheque and note form', (page) => openAddForm(page, 'Çek / Senet')],
  ['the recurring payment form', (page) => openAddForm(page, 'Düzenli ödeme')],
  [
    'the personal debt form in installments',
    async (page) => {
      await openAddForm(page, 'Kişiye borç');
      await page.locator('.ek-seg-opt', { hasText: 'Taksitli' }).click();
    },
  ],
  [
    'the import sheet',
    async (page) => {
      await page.locator('button.add').click();
      await page.locator('.ek-tile', { hasText: "Excel'den aktar" }).click();
      await page.locator('.modal .modal-head h2', { hasText: "Excel'den aktar" }).waitFor();
    },
  ],
  ['the quick sheet for payments', async (page) => page.locator('.topbar .hz-odeme').click()],
  ['the quick sheet for statements', async (page) => page.locator('.topbar .hz-ekstre').click()],
  [
    'the statement entry',
    async (page) => {
      await page.locator('.topbar .hz-ekstre').click();
      await page.locator('.hz-satir').first().click();
      await page.locator('.hz-satir').first().waitFor({ state: 'detached' });
    },
  ],
  [
    'the pay dialog',
    async (page) => {
      await page.locator('.topbar .hz-odeme').click();
      await page.locator('.hz-satir').first().click();
      await page.getByText('Ne kadar ödedin?').waitFor();
    },
  ],
  ['the settings', async (page) => page.locator('.sidebar .settings button').click()],
];

// One item of each kind in the sample portfolio.
const DRAWERS = ['Bonus', 'Ek Hesap', 'İhtiyaç Kredisi', 'Mobilya taksiti', 'Tedarikçi çeki', 'Araç senedi', 'Elektrik', "Selin'e borç", 'Arda (dolar)', 'Nazlı (altın)'];

async function openDrawer(page, name) {
  await page.keyboard.press('Control+K');
  await page.keyboard.type(name);
  await page.locator('.arama-satir').first().waitFor();
  await page.keyboard.press('Enter');
  await page.locator('.modal.drawer .modal-head h2', { hasText: name }).waitFor();
}

// A small bill every month and two large notes in consecutive months, so
// that two heavy months stand side by side in the chart.
const twoHeavyMonths = () => {
  const month = (offset) => {
    const d = new Date();
    d.setUTCDate(10);
    d.setUTCMonth(d.getUTCMonth() + offset);
    return d.toISOString().slice(0, 10);
  };
  const obligation = (id, kind, amount, first_date, count) => ({
    id,
    kind,
    source_id: 'bank',
    amount,
    first_date,
    frequency: 'monthly',
    count,
    end_date: null,
    billed_count: null,
  });
  return {
    portfolio: {
      owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }],
      obligations: [
        obligation('aidat', 'recurring', 100_000, month(-1), null),
        obligation('senet-1', 'note', 13_243_600, month(2), 1),
        obligation('senet-2', 'note', 11_338_800, month(3), 1),
      ],
    },
    labels: new Map([
      ['aidat', { name: 'Aidat' }],
      ['senet-1', { name: 'Birinci senet' }],
      ['senet-2', { name: 'İkinci senet' }],
    ]),
  };
};

// The sample portfolio with names as long as people type them: banks typed in
// full (no catalog entry, so nothing shortens them), long programs, long
// profile and item names.
const longNames = () => {
  const owners = {
    kisisel: 'Kişisel harcamalar ve ev giderleri (Ayşe Nur Yıldırımoğlu)',
    'mavi-cini': 'Mavi Çini Seramik Atölyesi Tasarım Üretim ve Ticaret Limited Şirketi',
  };
  const labels = new Map(
    [...migrateLabelGradients(sampleLabels)].map(([id, { bank_id: _catalogEntry, ...label }]) => [
      id,
      {
        ...label,
        name: `${label.name} için ortak hesaptan yapılan aylık ödeme`,
        ...(label.bank && { bank: `${label.bank} Bankası Anonim Şirketi Kadıköy Moda Şubesi` }),
        ...(label.program && { program: `${label.program} Platinum Business Plus` }),
      },
    ]),
  );
  return {
    portfolio: { ...samplePortfolio(), owners: samplePortfolio().owners.map((o) => ({ ...o, name: owners[o.id] ?? o.name })) },
    labels,
  };
};

/** The page in the light look: its address says the window paints on the CPU, as the window's does. */
async function openLightLook(page, host) {
  await page.goto(new URL('?cizim=islemci', host.demoAddress).href);
  await pageDrawn(page);
}

/** The light look's checks: nothing blurred, nothing graded behind the page or a panel. */
async function checkLightLook(page, where) {
  const heavy = await heavyPaint(page);
  check(heavy.length === 0, `${where}:\n  ${heavy.join('\n  ')}`);
}

/** Cut or overlapping text inside `selector`, each finding on a line of its own. */
async function checkText(page, where, selector = 'body') {
  const found = [...(await cutText(page, selector)), ...(await overlappingText(page, selector)).map((pair) => `${pair} overlap`)];
  check(found.length === 0, `${where}:\n  ${found.join('\n  ')}`);
}

/** The search box's results for `text`. */
const searchFor = (text) => async (page) => {
  await page.keyboard.press('Control+K');
  await page.keyboard.type(text);
  await page.locator('.arama-satir').first().waitFor();
};

// The layers that list names, each opened over Today.
const NAME_LAYERS = [
  ['the search results', searchFor('ortak hesap'), 'body'],
  ...[
    ['payments', '.hz-odeme'],
    ['statements', '.hz-ekstre'],
  ].map(([what, button]) => [
    `the quick sheet for ${what}`,
    // The click returns before the sheet is drawn: its module may still be loading.
    async (page) => {
      await page.locator(`.topbar ${button}`).click();
      await page.locator('.modal .modal-body').waitFor();
    },
    '.modal',
  ]),
  ...['Bonus', 'Ek Hesap', 'Mobilya taksiti', "Selin'e borç"].map((name) => [
    `the drawer of ${name}`,
    (page) => openDrawer(page, `${name} için`),
    '.modal',
  ]),
];

// Layers over the light look: a dialog, a drawer with a card face and its
// blue block, the search results' pop-up.
const LIGHT_LAYERS = [
  [...SHEETS.find(([sheet]) => sheet === 'the pay dialog'), '.modal'],
  ['the drawer of Bonus', (page) => openDrawer(page, 'Bonus'), '.modal'],
  ['the search results', searchFor('a'), '.arama-sonuc'],
];

// A smooth gradient changes a channel by a level or two from one pixel to
// the next. A glow that still shows where its box ends leaves a sharper
// line: 7 levels for the top right one made to reach three quarters of its
// size instead of 62 %.
const STEP = 3;

// Each test is one theme and a few entries of a list, each entry from a
// freshly loaded page: the pieces run side by side in the runner's workers.
const byTheme = (make) => THEMES.map(make);
const PIECE = 3;
const pieces = (list) => Array.from({ length: Math.ceil(list.length / PIECE) }, (_, k) => list.slice(k * PIECE, (k + 1) * PIECE));

export default [
  ...SIZES.flatMap((size) =>
    pieces(SCREENS).flatMap((screens) =>
      byTheme((theme) => ({
        name: `${screens.join(', ')} at ${sizeName(size)}, ${theme}: the top bar inside the window, nothing serious for axe, every text legible`,
        run: ({ page }) =>
          everyScreen(
            page,
            size,
            theme,
            async (where) => {
              const outside = await topBarOverflow(page);
              check(outside.length === 0, `${where}: ${outside.join('; ')}`);
              await checkAccessibleAndLegible(page, where);
            },
            screens,
          ),
      })),
    ),
  ),
  ...pieces(SHEETS).flatMap((sheets) =>
    byTheme((theme) => ({
      name: `${sheets.map(([sheet]) => sheet).join(', ')} at 1024×700, ${theme}: no row wider than the sheet, nothing serious for axe, every text legible`,
      async run({ page }) {
        await begin(page, SIZES[0], theme);
        for (const [sheet, open] of sheets) {
          await reopen(page);
          await open(page);
          await page.locator('.modal .modal-body').waitFor();
          await settled(page);
          const where = `${sheet}, ${theme}`;
          const overflow = await sheetOverflow(page);
          check(overflow.length === 0, `${where}: ${overflow.join('; ')}`);
          await checkAccessibleAndLegible(page, where, '.modal');
        }
      },
    })),
  ),
  ...pieces(DRAWERS).flatMap((drawers) =>
    byTheme((theme) => ({
      name: `the drawers of ${drawers.join(', ')} at 1024×700, ${theme}: nothing wider than the drawer, nothing serious for axe, every text legible`,
      async run({ page }) {
        await begin(page, SIZES[0], theme);
        for (const name of drawers) {
          await reopen(page);
          await openDrawer(page, name);
          await settled(page);
          const where = `the drawer of ${name}, ${theme}`;
          const overflow = await sheetOverflow(page);
          check(overflow.length === 0, `${where}: ${overflow.join('; ')}`);
          await checkAccessibleAndLegible(page, where, '.modal');
        }
      },
    })),
  ),
  ...[SIZES[0], { width: 1280, height: 800 }].flatMap((size) =>
    byTheme((theme) => ({
      name: `every screen with long names at ${sizeName(size)}, ${theme}: no text cut without an ellipsis and a title, none on other text`,
      store: 'vault',
      seed: longNames,
      run: ({ page }) => everyScreen(page, size, theme, (where) => checkText(page, where)),
    })),
  ),
  ...pieces(NAME_LAYERS).flatMap((layers) =>
    byTheme((theme) => ({
      name: `${layers.map(([layer]) => layer).join(', ')} with long names at 1024×700, ${theme}: no text cut without an ellipsis and a title, none on other text`,
      store: 'vault',
      seed: longNames,
      async run({ page }) {
        await begin(page, SIZES[0], theme);
        for (const [layer, open, selector] of layers) {
          await reopen(page);
          await open(page);
          await settled(page);
          await checkText(page, `${layer}, ${theme}`, selector);
        }
      },
    })),
  ),
  ...pieces(SCREENS).flatMap((screens) =>
    byTheme((theme) => ({
      name: `${screens.join(', ')} in the light look at 1024×700, ${theme}: nothing blurred, no gradient behind a panel, the top bar inside the window, no text cut, nothing serious for axe, every text legible`,
      async run({ page, host }) {
        await openLightLook(page, host);
        await everyScreen(
          page,
          SIZES[0],
          theme,
          async (where) => {
            await checkLightLook(page, where);
            const outside = await topBarOverflow(page);
            check(outside.length === 0, `${where}: ${outside.join('; ')}`);
            await checkText(page, where);
            await checkAccessibleAndLegible(page, where);
          },
          screens,
        );
      },
    })),
  ),
  ...byTheme((theme) => ({
    name: `${LIGHT_LAYERS.map(([layer]) => layer).join(', ')} in the light look at 1024×700, ${theme}: nothing blurred, no row wider than its layer, nothing serious for axe, every text legible`,
    async run({ page, host }) {
      await openLightLook(page, host);
      await begin(page, SIZES[0], theme);
      for (const [layer, open, selector] of LIGHT_LAYERS) {
        await reopen(page);
        await open(page);
        await settled(page);
        const where = `${layer}, ${theme}, the light look`;
        await checkLightLook(page, where);
        if (selector === '.modal') {
          const overflow = await sheetOverflow(page);
          check(overflow.length === 0, `${where}: ${overflow.join('; ')}`);
        }
        await checkAccessibleAndLegible(page, where, selector);
      }
    },
  })),
  ...byTheme((theme) => ({
    name: `the window's background at 1024 and 1920 px, ${theme}: its glows fade out, no edge where one's box ends`,
    async run({ page }) {
      for (const size of SIZES) {
        await begin(page, size, theme);
        await settled(page);
        await page.addStyleTag({ content: '.window { visibility: hidden; }' });
        const png = await page.screenshot({ animations: 'disabled', caret: 'hide' });
        // The largest step in any colour channel between two neighbouring pixels.
        const step = await page.evaluate(
          `(${imageDataOf})(${JSON.stringify(png.toString('base64'))}).then(({ width, height, data }) => {
            let largest = 0;
            for (let y = 0; y < height; y++)
              for (let x = 0; x < width; x++)
                for (let c = 0; c < 3; c++) {
                  const at = (y * width + x) * 4 + c;
                  if (x + 1 < width) largest = Math.max(largest, Math.abs(data[at] - data[at + 4]));
                  if (y + 1 < height) largest = Math.max(largest, Math.abs(data[at] - data[at + width * 4]));
                }
            return largest;
          })`,
        );
        check(step <= STEP, `${sizeName(size)}: a step of ${step} between neighbouring pixels of the background`);
        await reopen(page);
      }
    },
  })),
  {
    name: "two heavy months side by side: the chart's labels do not overlap at 1024 or 1920 px",
    store: 'vault',
    seed: twoHeavyMonths,
    async run({ page }) {
      for (const size of SIZES) {
        await page.setViewportSize(size);
        await page.locator('.chart .bar-label').nth(1).waitFor();
        const overlaps = await overlappingBoxes(page, '.chart .bar-label, .chart .bar-col small');
        check(overlaps.length === 0, `${sizeName(size)}: ${overlaps.join('; ')}`);
      }
    },
  },
];

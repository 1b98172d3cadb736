// The Analysis screen in Chromium: its six blocks in order, and the bars of
// the twelve-month chart all standing on the baseline, zero months included.

import { check, same } from '../harness/checks.mjs';

const TITLES = ['Gidişat', 'Borç dağılımı', '12 aylık ödeme yükü', 'Faizin maliyeti', 'Kart doluluğu', 'Faturalar'];
const BASELINE = 148;

async function openAnalysis(page) {
  await page.locator('.window').waitFor();
  await page.locator('.nav', { hasText: 'Analiz' }).click();
  await page.locator('.an-izgara').waitFor();
}

/** Where each month's bar ends at the bottom and starts at the top, in the chart's own units. */
const barBoxes = (page) =>
  page.locator('svg[aria-label="Önümüzdeki 12 ayın en az ödemesi"] g[role="listitem"] path').evaluateAll((paths) =>
    paths.map((path) => {
      const box = path.getBBox();
      return { top: box.y, bottom: box.y + box.height };
    }),
  );

function checkBars(boxes) {
  same(boxes.length, 12, 'bars');
  for (const [k, box] of boxes.entries()) {
    check(box.bottom <= BASELINE + 0.01, `bar ${k} reaches ${box.bottom}, below the baseline`);
    check(box.top < BASELINE, `bar ${k} has no height`);
  }
}

/** The tenth of the month two months after this one. */
function inTwoMonths() {
  const now = new Date();
  const target = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() + 2, 10));
  return target.toISOString().slice(0, 10);
}

export default [
  {
    name: 'the demo store shows the six blocks in order, and every minimum bar ends at or above the baseline',
    store: 'demo',
    async run({ page }) {
      await openAnalysis(page);
      same(await page.locator('.an-kart .an-baslik').allTextContents(), TITLES, 'blocks');
      checkBars(await barBoxes(page));
    },
  },
  {
    name: 'a single cheque leaves eleven zero months, each a nub on the baseline',
    store: 'vault',
    seed: () => ({
      portfolio: {
        obligations: [
          {
            id: 'cek',
            kind: 'cheque',
            source_id: 'bank',
            amount: 2_500_000,
            first_date: inTwoMonths(),
            frequency: 'monthly',
            count: 1,
            end_date: null,
            billed_count: null,
          },
        ],
      },
      labels: new Map([['cek', { name: 'Tedarikçi çeki' }]]),
    }),
    async run({ page }) {
      await openAnalysis(page);
      const boxes = await barBoxes(page);
      checkBars(boxes);
      same(boxes.filter((box) => Math.abs(box.top - 144) < 0.01).length, 11, 'zero months at the lowest top');
    },
  },
];

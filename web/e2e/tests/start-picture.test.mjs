// The start picture over the real vault: a start after one that kept it
// draws it before the page is built, the page then draws the very same
// window in its place, and records changed behind the page's back (by
// another program) are never drawn from a picture kept before. A picture
// kept by a window that painted one way is drawn in the look of the way the
// next one paints.

import { check, same, waitFor } from '../harness/checks.mjs';

// Every start of a test stands on one day, whenever the test runs.
const DAY = new Date('2026-05-20T10:00:00+03:00');

const portfolio = {
  portfolio: {
    owners: [{ id: 'ev', name: 'Ev', color: '#19b5a8' }],
    cards: [
      {
        owner_id: 'ev',
        account: {
          source_id: 'k1',
          limit: 5_000_000,
          terms: [{ statement_day: 12, due_rule: 'offset_days', due_value: 10, valid_from: null }],
          statements: [
            { id: 'e1', period_start: null, period_end: '2026-05-12', statement_amount: 1_250_000, minimum_amount: null, due_date: null, entered_by: 'user' },
          ],
        },
      },
    ],
  },
  labels: new Map([['k1', { name: 'Maaş Kartı', bank_id: 'garanti', bank: 'Garanti BBVA' }]]),
};

// Runs in the page before its scripts: the shape of the picture as it is
// put in, and whether one was put in at all.
function recordPicture() {
  // Elements with their attributes and text; form fields by what they show.
  const shape = (element, skip) => [
    element.localName,
    [...element.attributes]
      .filter((a) => !['value', 'checked', 'selected'].includes(a.name))
      .map((a) => `${a.name}=${a.value}`)
      .sort(),
    element.localName === 'input' ? `${element.value}/${element.checked}` : element.localName === 'option' ? String(element.selected) : '',
    ...[...element.childNodes].flatMap((child) =>
      child.nodeType === Node.TEXT_NODE ? [child.data] : child.nodeType === Node.ELEMENT_NODE && !skip(child) ? [shape(child, skip)] : [],
    ),
  ];
  window.__shape = shape;
  window.__picture = null;
  new MutationObserver((_, observer) => {
    const holder = document.getElementById('acilis');
    if (!holder) return;
    observer.disconnect();
    window.__picture = {
      // The look it is drawn in: the window's paint path, and the hero block's shadow.
      cizim: document.documentElement.getAttribute('data-cizim'),
      heroShadow: getComputedStyle(holder.querySelector('.duz-blok')).boxShadow,
      inert: holder.inert,
      hidden: holder.getAttribute('aria-hidden'),
      rootApart: document.getElementById('root') === null,
      shape: JSON.stringify(shape(holder.firstElementChild, () => false)),
    };
  }).observe(document, { childList: true, subtree: true });
}

// The live window as a start shows it: the sidebar and the main area with the shown screen.
const liveShape = (page) =>
  page.evaluate(() => {
    const window = document.querySelector('#root .window');
    const skip = (element) =>
      element.parentElement === window ? !['aside', 'main'].includes(element.localName) : element.classList.contains('ekran') && element.hidden;
    return JSON.stringify(globalThis.__shape(window, skip));
  });

// A start of the page over the vault, on DAY; `query` is added to its address.
async function start(page, host, query = '') {
  await page.goto(host.address + query);
  await page.locator('#root .screen .row-bottom').waitFor();
  await page.locator('#acilis').waitFor({ state: 'detached' });
}

async function seeded(page, host) {
  const { seedVault } = await import('../harness/seed.mjs');
  await seedVault(host, portfolio);
  await page.clock.setFixedTime(DAY);
  await page.addInitScript(recordPicture);
}

// Until the vault holds a start picture kept for the records it holds.
async function pictureKept(host) {
  await waitFor(async () => {
    const [records, version] = await Promise.all([host.records(), host.call('records_version')]);
    return records.some((r) => r.entity === 'yerel' && r.id === 'acilis.ekran' && r.data.v.surum === version);
  }, 'the start picture kept');
}

export default [
  {
    name: 'a second start draws the kept picture, inert, and the page then draws the very same window in its place',
    async run({ page, host }) {
      await seeded(page, host);
      await start(page, host);
      same(await page.evaluate(() => window.__picture), null, 'a picture at the first start');
      await pictureKept(host);

      await start(page, host);
      const picture = await page.evaluate(() => window.__picture);
      check(picture !== null, 'no picture at the second start');
      same([picture.inert, picture.hidden, picture.rootApart], [true, 'true', true], 'picture inert and hidden, the page out of the document');
      check(picture.shape.includes('Maaş Kartı'), 'the picture does not show the card');
      same(await liveShape(page), picture.shape, 'the window the page drew');
    },
  },
  ...[
    ['on a GPU', '', 'on the CPU', '&cizim=islemci', 'islemci', '0px 4px 0px -1px'],
    ['on the CPU', '&cizim=islemci', 'on a GPU', '', null, '0px 10px 30px -12px'],
  ].map(([keptOn, keptQuery, shownOn, shownQuery, cizim, offsets]) => ({
    name: `a picture kept by a window that painted ${keptOn} is drawn in the look of one that paints ${shownOn}`,
    async run({ page, host }) {
      await seeded(page, host);
      await start(page, host, keptQuery);
      await pictureKept(host);

      await start(page, host, shownQuery);
      const picture = await page.evaluate(() => window.__picture);
      check(picture !== null, 'no picture at the second start');
      same(picture.cizim, cizim, 'the paint path the picture was drawn under');
      check(picture.heroShadow.endsWith(offsets), `the hero block's shadow: ${picture.heroShadow}`);
    },
  })),
  {
    name: 'records changed by another program after the picture was kept: the start draws none',
    async run({ page, host }) {
      await seeded(page, host);
      await start(page, host);
      await pictureKept(host);

      await host.call('records_write', { upserts: [{ entity: 'labels', id: 'k1', data: { name: 'Eski Kart' } }], deletes: [] });
      await start(page, host);
      same(await page.evaluate(() => window.__picture), null, 'a picture drawn');
      check((await page.locator('#root main').textContent()).includes('Eski Kart'), 'the changed name is not shown');
    },
  },
];

// A vault that holds records this page cannot read, beside the sample: the
// page opens on everything else with a notice of how many were set aside,
// and a save leaves those records exactly as they were stored.

import path from 'node:path';
import { migrateLabelGradients } from '../../state/label-gradients.ts';
import { sampleLabels, samplePortfolio } from '../../state/sample-data.ts';
import { check, pageDrawn, same, waitFor } from '../harness/checks.mjs';
import { webDir } from '../harness/host.mjs';

const obligation = {
  name: null,
  source_id: null,
  unit: 'TRY',
  installment_amount: 100_000,
  first_date: '2026-01-15',
  frequency: 'monthly',
  count: 3,
  end_date: null,
  billed_count: null,
};

// Each would once have kept the whole vault from opening, or hung the page.
const odd = [
  { entity: 'obligations', id: 'yeni-tur', data: { ...obligation, kind: 'altin_hesabi' } },
  { entity: 'obligations', id: 'milyar-taksit', data: { ...obligation, kind: 'installment', count: 1e9 } },
  { entity: 'obligations', id: 'sifir-tarih', data: { ...obligation, kind: 'note', first_date: '0000-00-00' } },
  { entity: 'sources', id: 'kasa', data: { type: 'kiralik_kasa' } },
  { entity: 'hedefler', id: 'tatil', data: { tutar: 5_000_000 } },
];
const key = (r) => `${r.entity}\u0000${r.id}`;
const oddKeys = new Set(odd.map(key));

// The odd records as the vault lists them, data text and all.
async function storedOdd(host) {
  return JSON.stringify((await host.records()).filter((r) => oddKeys.has(key(r))));
}

async function openFromSearch(page, name) {
  await page.keyboard.press('Control+K');
  await page.keyboard.type(name);
  await page.locator('.arama-satir').first().waitFor();
  await page.keyboard.press('Enter');
}

export default [
  {
    name: 'records the page cannot read are set aside with a notice, and a save leaves them as stored',
    store: 'vault',
    seed: () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) }),
    async run({ page, host, commands }) {
      await page.locator('.window').waitFor();
      await host.call('records_write', { upserts: odd, deletes: [] });
      const before = await storedOdd(host);
      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();

      const notice = page.locator('.ayrik-kayit');
      await notice.waitFor();
      same(
        await notice.locator('p').first().textContent(),
        'Okunamayan 5 kayıt ayrı tutuldu. Bu kayıtlar silinmedi, kasada olduğu gibi duruyor ve yedeğe girer.',
        'notice',
      );
      same(await notice.locator('button').allTextContents(), ['Yedek al', 'Kapat'], 'notice buttons');

      await page.locator('.sidebar .nav[aria-label="Kartlar"]').click();
      await page.locator('.screen.kt').waitFor();
      for (const name of ['İş Kartı', 'Şahsi Kart', 'Bonus']) {
        check(await page.locator('.screen.kt').getByText(name, { exact: true }).first().isVisible(), `${name} is not shown`);
      }

      // A change saved from the drawer: the one label, nothing of the odd records.
      await openFromSearch(page, 'Bonus');
      const drawer = page.locator('.modal.drawer');
      await drawer.locator('.modal-foot .ay-archive').click();
      const confirmation = drawer.getByRole('alertdialog', { name: 'Arşivleme onayı' });
      await confirmation.waitFor();
      // The confirmation takes the focus on "Vazgeç"; the next stop confirms.
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter');
      await confirmation.waitFor({ state: 'detached' });
      await waitFor(async () => (await host.records()).some((r) => r.entity === 'labels' && r.id === 'bonus' && r.data.archived), 'the save');
      const touched = commands
        .filter((c) => c.cmd === 'records_write')
        .flatMap((c) => [...c.args.upserts, ...c.args.deletes])
        .filter((r) => oddKeys.has(key(r)));
      same(touched, [], 'odd records sent by the save');
      same(await storedOdd(host), before, 'odd records in the vault');

      // A sheet opened meanwhile lies over the notice: its buttons at the
      // foot stay in reach, at the smallest window too.
      await page.keyboard.press('Escape');
      await drawer.waitFor({ state: 'detached' });
      await page.setViewportSize({ width: 1024, height: 700 });
      await page.locator('button.add').click();
      await page.locator('.ek-tile', { hasText: "Excel'den aktar" }).click();
      await page.locator('.ak-dosya input[type=file]').setInputFiles(path.join(webDir, 'import', 'fixtures', 'mixed-rows.csv'));
      const add = page.locator('.modal-foot .btn-primary', { hasText: 'kaydı ekle' });
      // The file's loan waits for its reading to be chosen.
      await page.getByRole('radio', { name: /^Tarihlere göre/ }).check();
      await waitFor(() => add.isEnabled(), 'the add button');
      const hit = await add.evaluate((button) => {
        const box = button.getBoundingClientRect();
        const [x, y] = [box.left + box.width / 2, box.top + box.height / 2];
        // Clear of the rounded corners, down to the lower edge the notice would reach.
        return [
          [x, y],
          [box.left + 12, y],
          [box.right - 12, y],
          [x, box.bottom - 4],
        ].every(([px, py]) => button.contains(document.elementFromPoint(px, py)));
      });
      check(hit, 'the notice covers the import sheet\'s add button');
      await page.keyboard.press('Escape');
      await page.locator('.modal.sheet').waitFor({ state: 'detached' });

      await notice.locator('button.ghost').click();
      same(await notice.count(), 0, 'notice after closing');
    },
  },
];

// The settings' restore row over the open vault: this vault's backups by the
// time each was written and the records it holds, newest first, in both
// themes at 1024×700, and a restore of the chosen one by keyboard.

import { migrateLabelGradients } from '../../state/label-gradients.ts';
import { sampleLabels, samplePortfolio } from '../../state/sample-data.ts';
import { check, same, waitFor } from '../harness/checks.mjs';
import { checkAccessibleAndLegible, cutText, overlappingText, settled } from '../harness/layout-checks.mjs';

const dataRecords = (records) => records.filter((r) => r.entity !== 'yerel');

async function openRestoreRow(page) {
  await page.locator('.window').waitFor();
  await page.waitForLoadState('networkidle');
  await page.locator('.sidebar .settings button').click();
  await page.locator('.modal.sheet .ayr').waitFor();
  await page.locator('.ayr-satir', { hasText: 'Yedekten geri yükle' }).click();
  await page.locator('.ayr-panel .gy-secenek').first().waitFor();
  await waitFor(() => page.locator('.ayr-panel .gy').evaluate((el) => !el.hasAttribute('aria-busy')), 'the counts of every backup');
}

export default [
  {
    name: 'the settings offer the backups by time and records and restore the chosen one by keyboard',
    store: 'vault',
    seed: () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) }),
    async run({ page: firstPage, host: first, startHost, openPage }) {
      await firstPage.locator('.window').waitFor();
      const records = dataRecords(await first.records());
      await firstPage.context().close();
      // Closed after the seed's write: its backup holds every record.
      await first.stop();

      const host = await startHost();
      // A record written since, which no backup holds.
      await host.call('vault_open');
      await host.call('records_write', {
        upserts: [{ entity: 'owners', id: 'sonradan', data: { id: 'sonradan', name: 'Sonradan' } }],
        deletes: [],
      });
      const page = await openPage(host, 'vault');
      await page.setViewportSize({ width: 1024, height: 700 });
      const listed = await host.call('backup_list');
      const newest = await host.call('backup_summary', { path: listed[0].path });
      same(newest.records, records.length, 'the newest backup holds every seeded record');

      for (const theme of ['acik', 'koyu']) {
        await page.evaluate((t) => localStorage.setItem('tesmaron.tema', t), theme);
        await page.reload();
        await openRestoreRow(page);
        const options = page.locator('.gy-secenek');
        same(await options.count(), listed.length, `backups offered, ${theme}`);
        same(await options.first().locator('input').isChecked(), true, `the newest chosen, ${theme}`);
        same(await options.first().locator('.gy-sayi').textContent(), `${records.length.toLocaleString('tr-TR')} kayıt`, `its records, ${theme}`);
        // Over the open vault nothing of its file is shown, and no key asked.
        same(await page.locator('.gy-kaynak').count(), 0, `the salvage, ${theme}`);
        same(await page.getByLabel('Kurtarma anahtarı').count(), 0, `the key field, ${theme}`);
        await settled(page);
        await checkAccessibleAndLegible(page, `the restore row, ${theme}`, '.modal.sheet');
        const cut = [...(await cutText(page, '.ayr-panel')), ...(await overlappingText(page, '.ayr-panel'))];
        check(cut.length === 0, `${theme}: ${cut.join('; ')}`);
      }

      // By keyboard from the row that opened the panel: the chosen backup,
      // the file button, Vazgeç, Geri yükle.
      same(await page.evaluate(() => document.activeElement?.textContent?.includes('Yedekten geri yükle')), true, 'focus on the row');
      await page.keyboard.press('Tab');
      same(await page.evaluate(() => document.activeElement?.matches('.gy-secenek input:checked')), true, 'focus on the chosen backup');
      check(
        await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle !== 'none'),
        'the focused backup shows its focus',
      );
      for (const next of ['Yedek dosyasını seç…', 'Vazgeç', 'Geri yükle']) {
        await page.keyboard.press('Tab');
        same(await page.evaluate(() => document.activeElement?.textContent), next, 'focus order');
      }
      const reloaded = page.waitForEvent('load');
      await page.keyboard.press('Enter');
      await reloaded;
      await page.locator('.window').waitFor();
      same(dataRecords(await host.records()), records, 'records after the restore');
    },
  },
];

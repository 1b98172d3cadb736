// A vault database damaged while the program was closed: the page says the
// data file is damaged and offers the restore panel, which restores a backup
// with the recovery key into a fresh vault, keeping the damaged files aside.

import { readdirSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { migrateLabelGradients } from '../../state/label-gradients.ts';
import { sampleLabels, samplePortfolio } from '../../state/sample-data.ts';
import { check, same } from '../harness/checks.mjs';
import { vaultFolder } from '../harness/host.mjs';

const PAGE = 4096;
const damagedText =
  'Veri dosyası hasar görmüş. Bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.';

const flipped = (bytes, at) => {
  const out = Buffer.from(bytes);
  out[at] ^= 0x10;
  return out;
};

const damages = [
  { name: 'cut by 1 byte', apply: (b) => b.subarray(0, b.length - 1) },
  { name: 'cut by 1,000 bytes', apply: (b) => b.subarray(0, b.length - 1000) },
  { name: 'cut by 4,095 bytes', apply: (b) => b.subarray(0, b.length - 4095) },
  {
    name: 'with a zeroed page in the middle',
    apply: (b) => {
      const out = Buffer.from(b);
      const middle = Math.floor(b.length / PAGE / 2);
      out.fill(0, middle * PAGE, (middle + 1) * PAGE);
      return out;
    },
  },
  { name: 'with a flipped byte in the first page', apply: (b) => flipped(b, 2000) },
  { name: 'with a flipped byte in the last page', apply: (b) => flipped(b, b.length - 2000) },
];

// The native file dialog, answered for the page: the test host has none.
async function answerFileDialog(page, origin, chosen) {
  await page.route(`${origin}/ipc`, (route) => {
    if (route.request().postDataJSON()?.cmd !== 'plugin:dialog|open') return route.fallback();
    return route.fulfill({ json: { ok: true, value: chosen } });
  });
}

const dataRecords = (records) => records.filter((r) => r.entity !== 'yerel');

export default damages.map((damage) => ({
  name: `a database ${damage.name} is named damaged and restored from a backup into a fresh vault`,
  store: 'vault',
  seed: () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) }),
  async run({ page: firstPage, host: first, home, startHost, openPage }) {
    await firstPage.locator('.window').waitFor();
    const backup = path.join(home, 'home', 'yedek.tmb');
    await first.call('backup_export', { path: backup });
    const key = await first.call('recovery_reveal');
    const records = dataRecords(await first.records());
    await firstPage.context().close();
    await first.stop();

    const db = path.join(vaultFolder(home), 'tesmaron.db');
    const whole = await readFile(db);
    check(whole.length >= 6 * PAGE, `the vault has only ${whole.length} bytes`);
    const damaged = damage.apply(whole);
    await writeFile(db, damaged);

    const host = await startHost();
    const page = await openPage(host, 'vault');
    await page.locator('.kk .gy').waitFor();
    same(await page.locator('.kk-metin').textContent(), damagedText, 'message');

    await answerFileDialog(page, host.origin, backup);
    await page.getByRole('button', { name: 'Yedek dosyasını seç…' }).click();
    await page.locator('.gy').getByText('yedek.tmb', { exact: true }).waitFor();
    await page.getByLabel('Kurtarma anahtarı').fill(key);
    const reloaded = page.waitForEvent('load');
    await page.getByRole('button', { name: 'Geri yükle' }).click();
    await reloaded;
    await page.locator('.window').waitFor();

    same(dataRecords(await host.records()), records, 'records after the restore');
    const aside = readdirSync(vaultFolder(home)).filter((name) => name.startsWith('bozuk-'));
    same(aside.length, 1, 'folders of damaged files');
    check(
      (await readFile(path.join(vaultFolder(home), aside[0], 'tesmaron.db'))).equals(damaged),
      'the damaged database was not kept as it was',
    );
  },
}));

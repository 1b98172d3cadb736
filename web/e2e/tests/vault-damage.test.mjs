// A vault database damaged while the program was closed: the page says the
// data file is damaged and offers the restore panel, which restores a backup
// with the recovery key into a fresh vault, keeping the damaged files aside.
// The panel offers the vault's own backups by time and records, beside what
// the damaged file still holds, and takes the newer of each record.

import { readdirSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { migrateLabelGradients } from '../../state/label-gradients.ts';
import { sampleLabels, samplePortfolio } from '../../state/sample-data.ts';
import { check, same, waitFor } from '../harness/checks.mjs';
import { vaultFolder } from '../harness/host.mjs';
import { checkAccessibleAndLegible, cutText, overlappingText, settled } from '../harness/layout-checks.mjs';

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

/** The first run's recovery key and records; the run then ends as the program closes. */
async function closeFirstRun(page, host) {
  const key = await host.call('recovery_reveal');
  const records = dataRecords(await host.records());
  await page.context().close();
  await host.stop();
  return { key, records };
}

const damagedEveryDamage = damages.map((damage) => ({
  name: `a database ${damage.name} is named damaged and restored from a backup into a fresh vault`,
  store: 'vault',
  seed: () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) }),
  async run({ page: firstPage, host: first, home, startHost, openPage }) {
    await firstPage.locator('.window').waitFor();
    const backup = path.join(home, 'home', 'yedek.tmb');
    await first.call('backup_export', { path: backup });
    const { key, records } = await closeFirstRun(firstPage, first);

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

// The restore screen after a close and damage to the file's header: the
// salvage beside the newest backup, each backup by its time and records, at
// 1024×700 in both themes, and the whole way out by keyboard.
const wayOutByKeyboard = {
  name: 'after a close, a vault whose header was overwritten is restored from the screen by keyboard, nothing lost',
  store: 'vault',
  seed: () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) }),
  async run({ page: firstPage, host: first, startHost, openPage, home }) {
    await firstPage.locator('.window').waitFor();
    // A normal close: the host ends as the program does, taking its backup.
    const { key, records } = await closeFirstRun(firstPage, first);

    const db = path.join(vaultFolder(home), 'tesmaron.db');
    const whole = await readFile(db);
    const damaged = Buffer.from(whole);
    damaged.fill(0, 16, 100);
    await writeFile(db, damaged);

    const host = await startHost();
    const page = await openPage(host, 'vault');
    await page.setViewportSize({ width: 1024, height: 700 });
    const counted = `${records.length.toLocaleString('tr-TR')} kayıt`;
    const shown = async () => {
      await page.locator('.kk .gy').waitFor();
      await waitFor(
        () => page.locator('.gy').evaluate((el) => !el.hasAttribute('aria-busy')),
        'the salvage and the counts of every backup',
      );
    };
    await shown();
    same(await page.locator('.kk-metin').textContent(), damagedText, 'message');
    const sides = await page.locator('.gy-kaynak .gy-sayi').allTextContents();
    same(sides, [counted, counted], 'what the file still holds beside the chosen backup');
    const listed = await host.call('backup_list');
    const options = page.locator('.gy-secenek');
    same(await options.count(), listed.length, 'backups offered');
    same(await options.first().locator('input').isChecked(), true, 'the newest chosen');
    same(await options.first().locator('.gy-sayi').textContent(), counted, 'the newest backup holds every record');

    for (const theme of ['acik', 'koyu']) {
      await page.evaluate((t) => localStorage.setItem('tesmaron.tema', t), theme);
      await page.reload();
      await shown();
      same(await page.evaluate(() => document.documentElement.dataset.theme), theme === 'koyu' ? 'dark' : 'light', 'theme');
      await settled(page);
      await checkAccessibleAndLegible(page, `the restore screen, ${theme}`, '.kk');
      const cut = [...(await cutText(page, '.kk')), ...(await overlappingText(page, '.kk'))];
      check(cut.length === 0, `${theme}: ${cut.join('; ')}`);
      const box = await page.locator('.kk-kutu').boundingBox();
      check(box.x >= 0 && box.x + box.width <= 1024, `${theme}: the box runs out of the window sideways`);
    }

    // By keyboard: into the list, to the older backup and back, on to the
    // key field; Enter restores.
    await page.keyboard.press('Tab');
    const focused = () => page.evaluate(() => document.activeElement?.closest('.gy-secenek')?.textContent ?? document.activeElement?.id ?? '');
    same(await focused(), await options.first().textContent(), 'focus on the chosen backup');
    check(
      await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle !== 'none'),
      'the focused backup shows its focus',
    );
    if (listed.length > 1) {
      await page.keyboard.press('ArrowDown');
      same(await options.nth(1).locator('input').isChecked(), true, 'the older backup chosen by arrow');
      await page.keyboard.press('ArrowUp');
      same(await options.first().locator('input').isChecked(), true, 'the newest chosen again');
    }
    await page.keyboard.press('Tab');
    same(await page.evaluate(() => document.activeElement?.textContent), 'Yedek dosyasını seç…', 'then the file button');
    await page.keyboard.press('Tab');
    same(await page.evaluate(() => document.activeElement?.getAttribute('placeholder')), 'XXXX-XXXX-XXXX-XXXX-XXXX-XXXX', 'then the key');
    await page.keyboard.type(key);
    const reloaded = page.waitForEvent('load');
    await page.keyboard.press('Enter');
    await reloaded;
    await page.locator('.window').waitFor();

    same(dataRecords(await host.records()), records, 'records after the restore');
    const aside = readdirSync(vaultFolder(home)).filter((name) => name.startsWith('bozuk-'));
    same(aside.length, 1, 'folders of damaged files');
    check((await readFile(path.join(vaultFolder(home), aside[0], 'tesmaron.db'))).equals(damaged), 'the damaged database was not kept as it was');
  },
};

export default [...damagedEveryDamage, wayOutByKeyboard];

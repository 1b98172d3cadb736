// The page over the real vault: a first start, a second instance, a vault
// that lost its key file.

import { existsSync } from 'node:fs';
import { rm } from 'node:fs/promises';
import path from 'node:path';
import { check, pageDrawn, same, savesState } from '../harness/checks.mjs';
import { vaultFolder } from '../harness/host.mjs';

const texts = {
  inUse: 'Pelko başka bir pencerede açık. O pencereyi kullanın ya da kapatıp yeniden deneyin.',
  keysMissing:
    'Anahtar dosyası bulunamadı. Verinize dokunulmadı; bir yedek dosyası ve kurtarma anahtarıyla geri yükleyebilirsiniz.',
};

const profiles = (page) => page.locator('.unit select option').allTextContents();
const buttonTexts = (page, scope) => page.locator(`${scope} button`).allTextContents();
const writes = (commands) => commands.filter(savesState);
// The update check asks the host for its version at any moment, and the page
// keeps its start picture once it is idle; only the opening's calls have an order.
const vaultCalls = (commands) =>
  commands
    .filter((c) => !c.cmd.startsWith('plugin:app|') && c.cmd !== 'records_version' && (c.cmd !== 'records_write' || savesState(c)))
    .map((c) => c.cmd);

export default [
  {
    name: 'a fresh start creates and opens the vault, shows the default profile, and a reload writes nothing',
    store: 'vault',
    async run({ page, home, commands }) {
      await page.locator('.window').waitFor();
      for (const file of ['keys.json', 'tesmaron.db', 'tesmaron.lock']) {
        check(existsSync(path.join(vaultFolder(home), file)), `${file} was not created`);
      }
      same(await profiles(page), ['Tümü', 'Kişisel'], 'profiles of a new vault');
      same(
        vaultCalls(commands),
        ['records_open', 'vault_status', 'vault_create', 'records_open', 'records_list'],
        'commands of the first start',
      );

      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      await page.waitForLoadState('networkidle');
      same(await profiles(page), ['Tümü', 'Kişisel'], 'profiles after a reload');
      same(writes(commands).length, 0, 'saves');
    },
  },
  {
    name: 'a second instance on the same folder shows the in-use screen',
    store: 'vault',
    async run({ page: firstPage, startHost, openPage }) {
      await firstPage.locator('.window').waitFor();

      const second = await startHost();
      const page = await openPage(second, 'vault');
      await page.locator('.kk-metin').waitFor();
      same(await page.locator('.kk h1').textContent(), 'Veri açılamadı', 'heading');
      same(await page.locator('.kk-metin').textContent(), texts.inUse, 'message');
      same(await buttonTexts(page, '.kk'), ['Yedekten geri yükle', 'Yeniden dene'], 'ways out');
    },
  },
  {
    name: 'a vault without its key file leads to the restore panel',
    store: 'vault',
    async run({ page: firstPage, host: first, home, startHost, openPage }) {
      await firstPage.locator('.window').waitFor();
      await firstPage.context().close();
      await first.stop();
      await rm(path.join(vaultFolder(home), 'keys.json'));

      const host = await startHost();
      const page = await openPage(host, 'vault');
      await page.locator('.kk .gy .gy-secenek').first().waitFor();
      same(await page.locator('.kk-metin').textContent(), texts.keysMissing, 'message');
      // The day's backup is offered; without the key file it cannot be
      // counted, and it restores with the recovery key.
      same(await buttonTexts(page, '.gy'), ['Yedek dosyasını seç…', 'Geri yükle'], 'restore panel buttons');
      await page.locator('.gy-secenek', { hasText: 'kayıtları sayılamadı' }).first().waitFor();
      check(await page.getByText('Açılamayan mevcut dosyalar silinmez').isVisible(), 'the restore note is not shown');
      check(await page.getByLabel('Kurtarma anahtarı').isVisible(), 'the key field is not shown');
    },
  },
];

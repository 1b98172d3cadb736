// The settings over the real vault: a backup into the Documents folder,
// deleting all data, a profile sent to the trash and brought back after a
// reload, and the update row of a distribution package's build.

import { existsSync } from 'node:fs';
import path from 'node:path';
import { todayInIstanbul } from '../../state/today-in-istanbul.ts';
import { check, pageDrawn, same, waitFor } from '../harness/checks.mjs';
import { checkAccessibleAndLegible, chooseTheme, cutText, settled, sheetOverflow } from '../harness/layout-checks.mjs';

async function openSettings(page) {
  await page.locator('.window').waitFor();
  await page.waitForLoadState('networkidle');
  await page.locator('.sidebar .settings button').click();
  await page.locator('.modal.sheet .ayr').waitFor();
}

const row = (page, title) => page.locator('.ayr-satir', { has: page.locator('.ayr-metin', { hasText: title }) });
const profiles = (page) => page.locator('.unit select option').allTextContents();
const dataRecords = async (host) => (await host.records()).filter((r) => r.entity !== 'yerel');

const firmaState = () => ({
  portfolio: {
    owners: [
      { id: 'kisisel', name: 'Kişisel', color: '#19b5a8' },
      { id: 'firma', name: 'Firma', color: '#4c7dff' },
    ],
    obligations: [
      {
        id: 'telefon',
        owner_id: 'firma',
        kind: 'installment',
        source_id: 'bank',
        amount: 150_000,
        first_date: '2026-01-15',
        count: 12,
        end_date: null,
        billed_count: null,
      },
    ],
  },
  labels: new Map([['telefon', { name: 'Telefon' }]]),
});

export default [
  {
    name: 'the sharing sheet returns to the settings; Şifreli yedek writes today’s backup into the Documents folder and names it',
    store: 'vault',
    async run({ page, home }) {
      await openSettings(page);
      await row(page, 'Paylaşım ve eşitleme').click();
      await page.locator('.modal .modal-head h2', { hasText: 'Ayarlar' }).waitFor({ state: 'detached' });
      // The sharing sheet's chunk may still be on its way: Escape is for the sheet once it is drawn.
      await page.locator('.modal .modal-head h2', { hasText: 'Paylaşım ve eşitleme' }).waitFor();
      await page.keyboard.press('Escape');
      await page.locator('.modal.sheet .ayr').waitFor();
      await row(page, 'Şifreli yedek').click();
      await page.getByRole('button', { name: 'Yedek al' }).click();
      const line = page.locator('.ayr-panel-not.sonuc');
      await line.waitFor();
      const file = path.join(home, 'home', 'Documents', `Pelko yedek ${todayInIstanbul()}.tmb`);
      same(await line.textContent(), `Yedek alındı: ${file}`, 'backup line');
      check(existsSync(file), `${file} was not written`);
    },
  },
  {
    name: 'Tüm verileri sil with "sil" leaves an empty vault, keeps the theme and opens the wizard',
    store: 'vault',
    seed: firmaState,
    async run({ page, host }) {
      await page.locator('.window').waitFor();
      await page.evaluate(() => {
        localStorage.setItem('tesmaron.tema', 'acik');
        localStorage.setItem('tesmaron.kurulum', JSON.stringify({ adim: 4, bitti: true }));
        localStorage.setItem('pelko.oneri.kapali', '["x"]');
      });
      await openSettings(page);
      await row(page, 'Tüm verileri sil').click();
      same(
        await page.locator('.ayr-dip.ust').textContent(),
        'Bu cihazdaki bütün kayıtların kalıcı silinir (1 ödeme planı). Uygulama ilk açılıştaki gibi boş başlar. Bu geri alınamaz.',
        'what goes',
      );
      const word = page.getByLabel('Onay: SİL yaz');
      await word.fill('sil');
      // The page starts again on a vault created afresh: its load is awaited
      // from before the key, which a quick wipe could otherwise outrun.
      const reloaded = page.waitForEvent('load');
      await word.press('Enter');
      await reloaded;
      await page.locator('.window').waitFor();
      await page.waitForLoadState('networkidle');
      same(await dataRecords(host), [], 'records');
      const kept = await page.evaluate(() => ['tesmaron.tema', 'tesmaron.kurulum', 'pelko.oneri.kapali'].map((k) => localStorage.getItem(k)));
      same(kept, ['acik', null, '["x"]'], 'local keys after the wipe');
      // An empty vault with no setup progress: the wizard opens by itself.
      await page.locator('.sh-arka').waitFor();
      same(await page.evaluate(() => document.documentElement.dataset.theme), 'light', 'theme after the wipe');
      same(await profiles(page), ['Tümü', 'Kişisel'], 'profiles after the wipe');
    },
  },
  {
    name: 'a profile sent to the trash comes back with its instalment after a reload',
    store: 'vault',
    seed: firmaState,
    async run({ page, host }) {
      await openSettings(page);
      await row(page, 'Firma').getByRole('button', { name: 'Düzenle' }).click();
      await page.getByRole('button', { name: 'Profili sil' }).click();
      const confirm = page.getByRole('alertdialog', { name: 'Profil silme onayı' });
      await confirm.getByText('Profili ve bütün kayıtlarını çöp kutusuna at').click();
      await confirm.getByRole('button', { name: 'Çöpe at' }).click();
      await confirm.waitFor({ state: 'detached' });
      same(await profiles(page), ['Tümü', 'Kişisel'], 'profiles after the delete');

      await row(page, 'Çöp kutusu').click();
      same(await page.locator('.ayr-kutu .ayr-metin small').allTextContents(), ['Taksit · 30 gün sonra kalıcı silinir'], 'trash entry');
      await waitFor(async () => (await host.records()).some((r) => r.entity === 'owners' && r.id === 'firma' && r.data.silindi), 'the stored deleted mark');

      await page.reload();
      await pageDrawn(page);
      await openSettings(page);
      await row(page, 'Çöp kutusu').click();
      await row(page, 'Telefon').getByRole('button', { name: 'Geri al' }).click();
      await page.locator('.ayr-kutu .ayr-metin', { hasText: 'Çöp kutusu boş' }).waitFor();
      same(await profiles(page), ['Tümü', 'Kişisel', 'Firma'], 'profiles after the restore');
      await page.locator('.ayr-geri').click();
      same(await row(page, 'Firma').locator('small').textContent(), '1 kayıt', 'Firma’s records');
    },
  },
  ...['Koyu', 'Açık'].map((theme) => ({
    name: `a distribution package’s build at 1024×700, ${theme}: the update row says from the start that the package manager updates the program, and offers no check`,
    store: 'vault',
    async run({ page, host }) {
      // The test host is a build that updates itself; the page hears what a packaged build answers.
      await page.route(`${host.origin}/ipc`, (route) => {
        if (route.request().postDataJSON()?.cmd !== 'plugin:app|bundle_type') return route.fallback();
        return route.fulfill({ json: { ok: true, value: 'deb' } });
      });
      await page.setViewportSize({ width: 1024, height: 700 });
      await page.locator('.window').waitFor();
      await chooseTheme(page, theme);
      await openSettings(page);
      const updates = row(page, 'Güncellemeler');
      await updates
        .locator('small', { hasText: /^Sürüm [0-9.]+ · Bu kurulum sistemin paket yöneticisiyle yapıldı; güncellemeler de onunla gelir\.$/ })
        .waitFor();
      same(await updates.locator('button').count(), 0, 'buttons of the update row');
      await updates.scrollIntoViewIfNeeded();
      await settled(page);
      const where = `the settings of a packaged build, ${theme}`;
      const problems = [...(await sheetOverflow(page)), ...(await cutText(page, '.modal'))];
      check(problems.length === 0, `${where}: ${problems.join('; ')}`);
      await checkAccessibleAndLegible(page, where, '.modal');
    },
  })),
];

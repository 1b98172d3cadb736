// Error reports reach the real backend through the test host's relay with
// personal data masked; a stored theme is applied before the page draws.

import { check, pageDrawn, same, waitFor } from '../harness/checks.mjs';

const thrown = 'ayse.kaya@example.com için /home/Ayşe Kaya/Belgeler/kart.csv okunamadı (4.550,00 TL)';
const masked = '<e-posta> için /home/<kullanıcı>/Belgeler/kart.csv okunamadı (# TL)';

export default [
  {
    name: 'an error thrown in the page arrives masked in the backend’s reports',
    store: 'vault',
    backend: true,
    pageErrors: /kart\.csv/,
    async run({ page, backend }) {
      await page.locator('.window').waitFor();
      await page.evaluate((text) => setTimeout(() => { throw new Error(text); }), thrown);
      const rows = () => backend.sql("SELECT mesaj, tur, yer, platform, coalesce(yigin, '') FROM hata_raporlari WHERE mesaj LIKE '%kart.csv%'");
      await waitFor(async () => (await rows()).length > 0, 'the report in hata_raporlari');
      const [[mesaj, tur, yer, platform, yigin], ...more] = await rows();
      same([mesaj, tur, yer, platform], [masked, 'Error', 'global', 'linux'], 'the stored report');
      same(more, [], 'reports of the one error');
      for (const personal of ['ayse.kaya', 'Ayşe', '4.550']) check(!yigin.includes(personal), `the stack keeps "${personal}": ${yigin}`);
    },
  },
  {
    name: '"Açık" chosen, then a reload: the page is light before its first render',
    async run({ page }) {
      await page.locator('.window').waitFor();
      same(await page.evaluate(() => document.documentElement.dataset.theme), 'dark', 'the theme of a first start');
      await page.getByRole('radio', { name: 'Açık' }).click();
      same(await page.evaluate(() => localStorage.getItem('tesmaron.tema')), 'acik', 'the stored choice');
      // Notes the theme at the moment the first node lands in #root.
      await page.addInitScript(() => {
        new MutationObserver((_, observer) => {
          if (!document.getElementById('root')?.firstChild) return;
          window.__themeAtFirstRender = document.documentElement.dataset.theme ?? null;
          observer.disconnect();
        }).observe(document, { childList: true, subtree: true });
      });
      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      same(await page.evaluate(() => window.__themeAtFirstRender), 'light', 'the theme when the page first drew');
    },
  },
];

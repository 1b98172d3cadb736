// The setup wizard on a fresh vault: it opens by itself, a profile, two cards
// and one statement go in through it, "Bitir" ends it for good, and what it
// saved is in the vault after a reload.

import { banks } from '../../engine/banks.ts';
import { check, effectsSettled, pageDrawn, same, waitFor } from '../harness/checks.mjs';
import { checkAccessible, clippedSelectOptions } from '../harness/layout-checks.mjs';

/** The longest name of the bank catalog, the one a bank column must fit. */
const longestBank = banks.reduce((a, b) => (b.name.length > a.name.length ? b : a));

/** Border colours of the fields of one row of the wizard's table, by field name. */
// Read once the borders' transitions (a field's focus ring fading) are done:
// on a busy machine one can still be running when the test gets here.
const rowBorders = (page, n) =>
  page.evaluate(async (row) => {
    await Promise.all(document.getAnimations().map((a) => a.finished.catch(() => {})));
    const cells = document.querySelectorAll(`.sh-tablo tbody tr:nth-child(${row}) :is(input, select)`);
    return Object.fromEntries([...cells].map((el) => [el.getAttribute('aria-label'), getComputedStyle(el).borderTopColor]));
  }, n);

export default [
  {
    name: 'a fresh vault opens the wizard; a profile, two cards and a statement entered there survive a reload',
    store: 'vault',
    freshSetup: true,
    async run({ page, host }) {
      const wizard = page.locator('.sh-arka');
      await wizard.waitFor();
      same(await page.locator('#sh-baslik').innerText(), "Pelko'ya hoş geldin", 'first step');
      same(await page.evaluate(() => document.activeElement?.classList.contains('sh-arka')), true, 'focus in the wizard');
      await page.getByRole('button', { name: 'Başlayalım' }).click();

      await page.getByLabel('Profil adı').fill('Yıldız Ltd.');
      await page.getByLabel('Profil adı').press('Enter');
      await page.locator('.sh-sahipler li', { hasText: 'Yıldız Ltd.' }).waitFor();
      await page.getByRole('button', { name: 'İleri' }).click();

      await page.getByLabel('1. kart banka').selectOption('ziraat');
      await page.getByLabel('1. kart kesim günü').fill('11');
      await page.getByLabel('1. kart son ödeme günü').fill('21');
      await page.getByLabel('2. kart banka').selectOption('akbank');
      await page.getByLabel('2. kart adı').fill('Şirket Kartı');
      await page.getByLabel('2. kart kesim günü').fill('27');
      await page.getByLabel('2. kart son ödeme günü').fill('1');
      await page.getByLabel('2. kart profili').selectOption({ label: 'Yıldız Ltd.' });
      await page.getByRole('button', { name: '2 kartı ekle' }).click();
      await page.locator('.sh-durum', { hasText: '2 kart eklendi.' }).waitFor();
      await page.getByRole('button', { name: 'İleri' }).click();

      // A due date before the cut holds the wizard on the step with that date alone marked.
      const toSecurity = page.locator('.sh-adimlar button', { hasText: 'Güvenlik' });
      await page.getByLabel('Ziraat dönem borcu').fill('12.450');
      await page.getByLabel('Şirket Kartı dönem borcu').fill('500');
      await page.getByLabel('Şirket Kartı son ödeme').fill('2000-01-01');
      await toSecurity.click();
      await page.locator('.sh-hata', { hasText: 'Şirket Kartı: Son ödeme kesimden sonra olmalı' }).waitFor();
      same(await page.locator('#sh-baslik').innerText(), 'Son ekstreler', 'the statement step held');
      same(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Şirket Kartı son ödeme', 'focus on the bad date');
      await page.evaluate(() => document.activeElement.blur());
      const borders = await rowBorders(page, 2);
      const marked = Object.keys(borders).filter((label) => borders[label] !== borders['Şirket Kartı dönem borcu']);
      same(marked, ['Şirket Kartı son ödeme'], 'statement fields painted as bad');

      // Emptied, that row is skipped; leaving by the step bar saves the other one.
      await page.getByLabel('Şirket Kartı dönem borcu').fill('');
      await toSecurity.click();
      await page.getByRole('button', { name: 'Kurtarma anahtarını göster' }).waitFor();
      await page.getByRole('button', { name: 'Bitir' }).click();
      await wizard.waitFor({ state: 'detached' });

      await page.reload();
      await pageDrawn(page);
      await page.locator('.window').waitFor();
      // The wizard would open from the effects of the first drawing of the
      // loaded state: wait for the stored profile to be drawn, then for them.
      await waitFor(async () => (await page.locator('.unit select option').allTextContents()).includes('Yıldız Ltd.'), 'the stored profile');
      await effectsSettled(page);
      same(await wizard.count(), 0, 'wizards after the reload');

      const stored = await host.records();
      const terms = stored.filter((r) => r.data?.due_rule !== undefined).map((r) => [r.data.statement_day, r.data.due_rule, r.data.due_value]);
      same(terms.sort(), [[11, 'fixed_day', 21], [27, 'fixed_day', 1]], 'card terms');
      const statements = stored.filter((r) => r.data?.statement_amount !== undefined && r.entity !== 'labels');
      same(statements.map((r) => [r.data.statement_amount, r.data.entered_by]), [[1_245_000, 'user']], 'statements');
      const profile = stored.find((r) => r.data?.name === 'Yıldız Ltd.');
      check(profile !== undefined, 'the profile is not in the vault');
      const company = stored.find((r) => r.entity === 'labels' && r.data.name === 'Şirket Kartı');
      const source = stored.find((r) => r.id === company?.id && r.entity !== 'labels');
      same(source?.data.owner_id, profile.id, "the company card's profile");
    },
  },
  {
    name: 'the card table at 1024×700 in both themes: every bank, profile and kind shown whole, only the bad field marked, nothing serious for axe',
    store: 'vault',
    freshSetup: true,
    async run({ page }) {
      await page.setViewportSize({ width: 1024, height: 700 });
      await page.locator('.sh-arka').waitFor();
      await page.getByRole('button', { name: 'Başlayalım' }).click();
      await page.getByLabel('Profil adı').fill('Aydın Mimarlık');
      await page.getByLabel('Profil adı').press('Enter');
      await page.locator('.sh-sahipler li', { hasText: 'Aydın Mimarlık' }).waitFor();
      await page.getByRole('button', { name: 'İleri' }).click();

      for (const theme of ['koyu', 'acik']) {
        if (theme !== 'koyu') {
          // The wizard opens again at the card step, nothing having been saved.
          await page.evaluate((t) => localStorage.setItem('tesmaron.tema', t), theme);
          await page.reload();
          await pageDrawn(page);
        }
        await page.getByLabel('1. kart banka').selectOption(longestBank.id);
        await page.getByLabel('1. kart kesim günü').fill('11');
        await page.getByLabel('1. kart son ödeme günü').fill('21');
        await page.getByLabel('1. kart profili').selectOption({ label: 'Aydın Mimarlık' });
        await page.getByLabel('1. kart türü').selectOption({ label: 'Ticari' });
        await page.getByLabel('2. kart banka').selectOption('garanti');
        await page.getByLabel('2. kart kesim günü').fill('27');
        await page.getByRole('button', { name: 'İleri' }).click();
        await page.locator('.sh-hata', { hasText: '2. satır: Son ödeme günü' }).waitFor();
        same(await page.locator('#sh-baslik').innerText(), 'Kartlarını ekle', `the step held, ${theme}`);

        const clipped = await clippedSelectOptions(page, '.sh-tablo');
        check(clipped.length === 0, `${theme}: ${clipped.join('; ')}`);
        const sideways = await page.locator('.sh-tablo-kap').evaluate((el) => el.scrollWidth - el.clientWidth);
        same(sideways, 0, `the card table's sideways scroll, ${theme}`);

        // The focus goes to the bad field; away from it, only its border still differs.
        same(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), '2. kart son ödeme günü', `focus, ${theme}`);
        await page.evaluate(() => document.activeElement.blur());
        const borders = await rowBorders(page, 2);
        const marked = Object.keys(borders).filter((label) => borders[label] !== borders['2. kart adı']);
        same(marked, ['2. kart son ödeme günü'], `fields painted as bad, ${theme}`);
        await checkAccessible(page, `the card step, ${theme}`, '.sh-arka');
      }
    },
  },
  {
    name: 'the wizard is keyboard-driven: Escape closes it, the tour from its first step comes back to it',
    store: 'vault',
    freshSetup: true,
    async run({ page }) {
      await page.locator('.sh-arka').waitFor();
      await page.keyboard.press('Tab');
      await page.keyboard.press('Enter'); // the first step button
      await page.locator('.sh-tur').focus();
      await page.keyboard.press('Enter');
      await page.locator('.tr-kutu').waitFor();
      await page.keyboard.press('ArrowRight');
      same(await page.locator('#tr-baslik').innerText(), 'Ödemelerini bir kez ekle', 'second tour page');
      await page.keyboard.press('Escape');
      await page.locator('.sh-kutu').waitFor();
      await page.keyboard.press('Escape');
      await waitFor(async () => (await page.locator('.sh-arka').count()) === 0, 'the wizard to close');
    },
  },
];

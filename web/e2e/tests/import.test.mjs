// The import sheet over the real vault and test host: the template saved
// into the Documents folder of the test's home (made by the host on the way),
// read back and added in one save; a file whose rows are not all added, its
// preview against what is stored; the older edition's export; and the time
// the mapping view takes to show a column change on a 5,000-row file.

import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { check, same, savesState, waitFor } from '../harness/checks.mjs';
import { checkAccessible, overlappingBoxes, sheetOverflow } from '../harness/layout-checks.mjs';
import { webDir } from '../harness/host.mjs';

const documents = (home) => path.join(home, 'home', 'Documents');
const note = (page) => page.locator('.ak-sec > .ak-not').first().textContent();

async function openSheet(page, fixture) {
  await page.locator('.window').waitFor();
  await fixture('import');
  await page.locator('.window').waitFor();
  await page.locator('#ac-aktar').click();
  await page.locator('.modal.sheet .ak-sec').waitFor();
}

async function choose(page, name, content) {
  await page.locator('.ak-dosya input[type=file]').setInputFiles({ name, mimeType: 'text/plain', buffer: Buffer.from(content) });
}

const writes = (commands) => commands.filter(savesState);

export default [
  {
    name: 'the template twice into Documents, then chosen and added in one save',
    store: 'vault',
    async run({ page, home, host, commands, fixture }) {
      await openSheet(page, fixture);
      const template = page.locator('.ak-sablon button');
      await template.click();
      const first = path.join(documents(home), 'Pelko aktarma şablonu.csv');
      await waitFor(async () => (await note(page)) === `Şablon kaydedildi: ${first}`, 'the first template saved');
      await template.click();
      const second = path.join(documents(home), 'Pelko aktarma şablonu (2).csv');
      await waitFor(async () => (await note(page)) === `Şablon kaydedildi: ${second}`, 'the second template saved');
      for (const file of [first, second]) same([...(await readFile(file)).subarray(0, 3)], [0xef, 0xbb, 0xbf], `start of ${file}`);

      await page.locator('.ak-dosya input[type=file]').setInputFiles(first);
      await page.locator('.ak-sayilar').waitFor();
      same(await page.locator('.ak-sayilar').textContent(), '5 hazır · 0 eksik · 0 okunamadı · 0 tekrar', 'counts');
      same(
        await page.locator('.ak-eslem select').evaluateAll((selects) => selects.map((s) => s.selectedOptions[0].textContent)),
        ['Tür', 'Banka', 'Ad', 'Son 4 hane', 'Limit', 'Dönem borcu', 'Asgari ödeme', 'Kesim günü', 'Son ödeme günü', 'Kredi tutarı', 'Taksit tutarı', 'Taksit sayısı', 'İlk taksit tarihi', 'Faiz oranı', 'Kişi', 'Para birimi'],
        'columns matched',
      );
      const add = page.locator('.modal-foot .btn-primary');
      same(await add.textContent(), '5 kaydı ekle', 'add button');
      const writesBefore = writes(commands).length;
      await add.click();
      await page.locator('.ak-ok').waitFor();
      same(await page.locator('.ak-ok').textContent(), '5 kayıt eklendi. Tamam', 'result');
      same(writes(commands).length, writesBefore + 1, 'records_write calls for the import');

      const records = await host.records();
      const names = (entity) => records.filter((r) => r.entity === entity).length;
      same([names('sources'), names('statements'), names('obligations')], [1, 1, 4], 'stored sources, statements and obligations');
      const labels = records.filter((r) => r.entity === 'labels').map((r) => r.data.name).sort();
      same(labels, ['Ayşe', 'Demir Yapı Ltd.', 'ÖRNEK Bonus', 'ÖRNEK Kira', 'ÖRNEK İhtiyaç kredisi'], 'names of the stored items');
    },
  },
  {
    name: 'a file with rows to add by hand: the preview at 1024 px counts ready exactly what is stored',
    store: 'vault',
    async run({ page, host, fixture }) {
      await page.setViewportSize({ width: 1024, height: 700 });
      await openSheet(page, fixture);
      await page.locator('.ak-dosya input[type=file]').setInputFiles(path.join(webDir, 'import', 'fixtures', 'mixed-rows.csv'));
      await page.locator('.ak-sayilar').waitFor();
      same(await page.locator('.ak-sayilar').textContent(), '4 hazır · 2 eksik · 0 okunamadı · 0 tekrar · 2 elle eklenmeli', 'counts');
      const rows = await page.locator('.ak-liste li').evaluateAll((items) => items.map((li) => li.innerText.replace(/\s+/g, ' ')));
      // A loan under way whose remaining debt is not the principal its dates
      // leave: both readings, figures that follow today, one to choose.
      const loanRow =
        /^Satır 10 İhtiyaç kredisi hazır · kalan borç tarihlerle uyuşmuyor; birini seç Satır 10: hangisi doğru\? Tarihlere göre: (\d+) \/ 24 taksit ödenmiş, kalan borç ₺[\d.,]+ \(yaklaşık\) Kalan borca göre: (\d+) \/ 24 taksit ödenmiş, kalan borç ₺94\.974,32/;
      const [, byDates, byDebt] = rows[3]?.match(loanRow) ?? [];
      check(byDates !== undefined, `the loan's row: ${rows[3]}`);
      check(Number(byDebt) <= Number(byDates), 'the remaining debt\'s reading pays an installment not yet due');
      same(
        rows.filter((_, i) => i !== 3),
        [
          'Satır 2 Axess hazır',
          'Satır 8 Kira, Moda Daire 3 hazır',
          'Satır 9 Ayşe hazır',
          'Satır 4 Maaş hesabı elle eklenmeli: KMH',
          'Satır 5 Telefon elle eklenmeli: karta bağlı olmayan taksit',
          'Satır 6 World eksi tutar: Tutar / dönem borcu',
          'Satır 7 Maximum tam kart numarası var: Ad',
        ],
        'preview rows',
      );
      same(await sheetOverflow(page), [], 'sheet overflow at 1024 px');
      same(await overlappingBoxes(page, '.ak-liste li > *'), [], 'overlapping texts in the preview rows');
      await checkAccessible(page, 'import preview', '.modal');
      const add = page.locator('.modal-foot .btn-primary');
      same(await add.textContent(), '4 kaydı ekle', 'add button');
      same(await add.isDisabled(), true, 'the add button before the loan\'s reading is chosen');
      await page.getByRole('radio', { name: /^Kalan borca göre/ }).check();
      await waitFor(() => add.isEnabled(), 'the add button once the reading is chosen');

      await add.click();
      await page.locator('.ak-ok').waitFor();
      same(await page.locator('.ak-ok').textContent(), '4 kayıt eklendi, 2 kayıt (KMH ya da karta bağlı olmayan taksit) elle eklenmeli. Tamam', 'result');
      const records = await host.records();
      const count = (entity) => records.filter((r) => r.entity === entity).length;
      // The loan is an obligation of its own, with the installments the chosen reading says it had paid.
      same([count('sources'), count('statements'), count('obligations'), count('payments')], [1, 1, 3, Number(byDebt)], 'stored sources, statements, obligations and payments');
      same(records.filter((r) => r.entity === 'labels').map((r) => r.data.name).sort(), ['Axess', 'Ayşe', 'Kira, Moda\nDaire 3', 'İhtiyaç kredisi'], 'names of the stored items');
      check(!/4111\D?1111\D?1111/.test(JSON.stringify(records)), 'no full card number stored');
    },
  },
  {
    name: "the older edition's export into a fresh vault: its personal owner names the first profile",
    store: 'vault',
    async run({ page, host, fixture }) {
      await openSheet(page, fixture);
      const exp = {
        owners: [{ id: 'o1', name: 'Ev', owner_type: 'personal' }],
        cards: [
          { id: 'k1', bank: 'Akbank', nickname: 'Axess', statement_day: 5, due_day: 15, current_debt: '1250,50', owner_id: 'o1' },
          { id: 'k2', bank: 'Akbank', nickname: 'Ek', statement_day: 5, due_day: 15, parent_card_id: 'k1' },
        ],
      };
      await choose(page, 'quindle.json', `\uFEFF${JSON.stringify(exp)}`);
      const aktar = page.getByRole('button', { name: 'Aktar', exact: true });
      await aktar.waitFor();
      same(await page.locator('.ak-sec p').first().textContent(), 'Eski uygulamanın verisi: 2 kart, 1 profil.', 'export summary');
      await aktar.click();
      await page.locator('.ak-ok').waitFor();
      same(await page.locator('.ak-ok').textContent(), '2 kart ve 1 profil eklendi. Tamam', 'result');
      const records = await host.records();
      same(records.filter((r) => r.entity === 'sources').map((r) => r.id).sort(), ['k1', 'k2'], 'stored cards');
      same(records.filter((r) => r.entity === 'owners').map((r) => [r.id, r.data.name]), [['kisisel', 'Ev']], 'stored profiles');
    },
  },
  {
    name: 'the mapping view redraws a column change on 5,000 rows (time printed)',
    store: 'vault',
    async run({ page, fixture }) {
      await openSheet(page, fixture);
      const header = 'Tür;Banka;Ad;Son 4 hane;Limit;Dönem borcu;Asgari ödeme;Kesim günü;Son ödeme günü';
      const rows = Array.from({ length: 5000 }, (_, k) => `Kredi kartı;Akbank;Kart ${k};${String(1000 + (k % 9000))};50.000;${1000 + k},50;${k % 3 ? '300' : ''};${1 + (k % 28)};${1 + ((k + 10) % 28)}`);
      await choose(page, 'büyük.csv', [header, ...rows].join('\r\n'));
      await page.locator('.ak-sayilar').waitFor();
      same(await page.locator('.ak-sayilar').textContent(), '5000 hazır · 0 eksik · 0 okunamadı · 0 tekrar', 'counts');

      // Alternately takes the minimum column off its field and puts it back;
      // each time until the next frame after the change has been drawn.
      const times = await page.evaluate(async () => {
        const select = [...document.querySelectorAll('.ak-eslem label')].find((l) => l.querySelector('span').textContent === 'Asgari').querySelector('select');
        const column = select.value;
        const out = [];
        for (let k = 0; k < 9; k++) {
          const start = performance.now();
          select.value = k % 2 === 0 ? '' : column;
          select.dispatchEvent(new Event('change', { bubbles: true }));
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
          out.push(performance.now() - start);
        }
        return out.sort((a, b) => a - b);
      });
      check(times.length === 9, 'timed runs');
      console.log(`      mapping view, column change on 5,000 rows: median ${times[4].toFixed(0)} ms (best ${times[0].toFixed(0)}), target ≤ 150 ms`);
      same(await page.locator('.ak-sayilar').textContent(), '5000 hazır · 0 eksik · 0 okunamadı · 0 tekrar', 'counts after the changes');
    },
  },
];

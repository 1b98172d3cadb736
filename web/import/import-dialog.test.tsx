// @vitest-environment happy-dom
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ownerIdOf } from '../state/profiles';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import { ImportLayer } from './import-layer';

const download = vi.hoisted(() => vi.fn());
vi.mock('./download-text', () => ({ downloadText: download }));

const HEADER = 'Tür;Banka;Ad;Son 4 hane;Limit;Dönem borcu;Asgari ödeme;Kesim günü;Son ödeme günü';

let shown: RenderedApp | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

async function openSheet(): Promise<RenderedApp> {
  shown = await renderInApp(<ImportLayer />);
  await act(() => shown!.navigation().open({ type: 'import' }));
  return shown;
}

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

async function choose(root: HTMLElement, name: string, text: string): Promise<HTMLInputElement> {
  const input = root.querySelector<HTMLInputElement>('input[type=file]')!;
  Object.defineProperty(input, 'files', { value: [new File([text], name)], configurable: true });
  await act(() => {
    input.dispatchEvent(new Event('change'));
  });
  await settle();
  return input;
}

const text = (root: HTMLElement, selector: string) => root.querySelector(selector)?.textContent ?? null;
const addButton = (root: HTMLElement) => root.querySelector<HTMLButtonElement>('.modal-foot .btn-primary');

function selectValue(select: HTMLSelectElement, value: string) {
  select.value = value;
  select.dispatchEvent(new Event('change'));
}

describe('ImportDialog', () => {
  it('lists 50 of 120 ready cards, adds all of them once under the chosen profile, whatever the presses', async () => {
    const { root, state } = await openSheet();
    const cards = Array.from({ length: 120 }, (_, k) => `Kredi kartı;Akbank;Kart ${k + 1};;;;;5;15`);
    const csv = [HEADER, ...cards, 'KMH;Akbank;Ek hesap;;10.000;;;;', 'Kredi kartı;Akbank;Kesimsiz;;;;;;15'].join('\n');
    const input = await choose(root, 'kartlar.csv', csv);
    expect(input.value).toBe('');

    expect(text(root, '.ak-sayilar')).toBe('120 hazır · 1 eksik · 0 okunamadı · 0 tekrar · 1 elle eklenmeli');
    const rows = [...root.querySelectorAll('.ak-liste li')].map((li) => li.textContent);
    expect(rows.length).toBe(52);
    expect(rows[0]).toBe('Satır 2 Kart 1 hazır');
    expect(rows.slice(50)).toEqual(['Satır 122 Ek hesap elle eklenmeli: KMH', 'Satır 123 Kesimsiz eksik: Kesim günü']);
    expect(text(root, '.ak-esle > .ak-not:last-child')).toBe(
      'Eksik satırlar eklenmez; tabloyu düzeltip yeniden seçebilir ya da sonra elle ekleyebilirsin.',
    );
    expect(addButton(root)!.textContent).toBe('120 kaydı ekle');

    const [ownerSelect] = root.querySelectorAll<HTMLSelectElement>('.ak-ust select');
    await act(() => selectValue(ownerSelect!, ownerSelect!.options[1]!.value));
    const chosenOwner = ownerSelect!.value;
    const before = state().ham.portfolio.cards!.length;

    await act(async () => {
      addButton(root)!.click();
      addButton(root)!.click();
    });
    await settle();
    expect(text(root, '.ak-ok')).toBe('120 kayıt eklendi, 1 kayıt (KMH ya da karta bağlı olmayan taksit) elle eklenmeli. Tamam');
    const cardsNow = state().ham.portfolio.cards!;
    expect(cardsNow.length).toBe(before + 120);
    expect(cardsNow.slice(before).every((c) => ownerIdOf(state().ham.portfolio, c.account.source_id) === chosenOwner)).toBe(true);
    // Back at the start view under the message.
    expect(root.querySelector('.ak-sec input[type=file]')).not.toBeNull();
    expect(addButton(root)).toBeNull();
  });

  it('adds exactly the rows the preview counts ready, and says of every other row why, on the row of the file', async () => {
    const { root, state } = await openSheet();
    const file = readFileSync(path.join(import.meta.dirname, 'fixtures', 'mixed-rows.csv'), 'utf8');
    await choose(root, 'karışık.csv', file);

    expect(text(root, '.ak-sayilar')).toBe('4 hazır · 2 eksik · 0 okunamadı · 0 tekrar · 2 elle eklenmeli');
    expect([...root.querySelectorAll('.ak-liste li')].map((li) => li.textContent)).toEqual([
      'Satır 2 Axess hazır',
      'Satır 8 Kira, Moda\nDaire 3 hazır',
      'Satır 9 Ayşe hazır',
      // A loan under way whose remaining debt is not the principal its dates leave: both readings, one to choose.
      'Satır 10 İhtiyaç kredisi hazır · kalan borç tarihlerle uyuşmuyor; birini seç' +
        'Satır 10: hangisi doğru?' +
        'Tarihlere göre: 9 / 24 taksit ödenmiş, kalan borç ₺83.379,31 (yaklaşık)' +
        'Kalan borca göre: 9 / 24 taksit ödenmiş, kalan borç ₺94.974,32',
      'Satır 4 Maaş hesabı elle eklenmeli: KMH',
      'Satır 5 Telefon elle eklenmeli: karta bağlı olmayan taksit',
      'Satır 6 World eksi tutar: Tutar / dönem borcu',
      'Satır 7 Maximum tam kart numarası var: Ad',
    ]);
    expect(text(root, '.ak-esle > .ak-not')).toBe(
      'KMH ve karta bağlı olmayan taksit aktarılmaz; onları Ekle → Hesap (KMH) ve Ekle → Taksit ile elle ekle.',
    );
    expect(root.textContent).not.toMatch(/4111\D?1111\D?1111/);
    expect(addButton(root)!.textContent).toBe('4 kaydı ekle');
    // Nothing is added before the loan's reading is chosen.
    expect(addButton(root)!.disabled).toBe(true);
    expect(text(root, '.ak-esle > [role=status]')).toBe(
      'Kalan borcu tarihleriyle uyuşmayan kredide hangisinin doğru olduğunu seç; seçmeden eklenmez.',
    );
    await act(() => root.querySelector<HTMLInputElement>('input[name="ak-okuma-10"][value="kalan"]')!.click());
    expect(addButton(root)!.disabled).toBe(false);
    expect(root.querySelector('.ak-esle > [role=status]')).toBeNull();

    const before = state().ham.portfolio;
    await act(async () => addButton(root)!.click());
    await settle();
    expect(text(root, '.ak-ok')).toBe('4 kayıt eklendi, 2 kayıt (KMH ya da karta bağlı olmayan taksit) elle eklenmeli. Tamam');
    const after = state().ham.portfolio;
    const added = (list: readonly unknown[] | undefined, was: readonly unknown[] | undefined) => (list?.length ?? 0) - (was?.length ?? 0);
    expect([
      added(after.cards, before.cards),
      added(after.obligations, before.obligations),
      added(after.personal_debts, before.personal_debts),
      added(after.overdrafts, before.overdrafts),
      added(after.loans, before.loans),
      added(after.payments, before.payments),
    ]).toEqual([1, 1, 1, 0, 1, 9]);
    // The installments due before today are paid; what is left is the bank's figure.
    expect(after.loans!.at(-1)!.balance_snapshots).toEqual([{ as_of: '2026-11-14', amount: 9_497_432, entered_by: 'bank' }]);
  });

  it('sorts again when a column is taken off a field, and disables adding without ready rows', async () => {
    const { root } = await openSheet();
    await choose(root, 'kartlar.txt', [HEADER, 'Kart;Akbank;Axess;;;;;5;15', 'Kart;Garanti;Bonus;;;;;6;16'].join('\r\n'));
    expect(text(root, '.ak-sayilar')).toBe('2 hazır · 0 eksik · 0 okunamadı · 0 tekrar');
    const labels = [...root.querySelectorAll('.ak-eslem label')];
    const statementDay = labels.find((l) => l.querySelector('span')!.textContent === 'Kesim günü')!.querySelector('select')!;
    expect(statementDay.selectedOptions[0]!.textContent).toBe('Kesim günü');

    await act(() => selectValue(statementDay, ''));
    expect(text(root, '.ak-sayilar')).toBe('0 hazır · 2 eksik · 0 okunamadı · 0 tekrar');
    expect(addButton(root)!.disabled).toBe(true);
    expect(addButton(root)!.textContent).toBe('0 kaydı ekle');
  });

  it('keeps the sheet when the change is refused', async () => {
    const { root, actions, state } = await openSheet();
    await choose(root, 'kartlar.csv', [HEADER, 'Kart;Akbank;Axess;;;;;5;15'].join('\n'));
    act(() => actions().setYazmaDenetimi(() => 'Bu profile yazma yetkin yok.'));
    const before = state().ham;
    await act(async () => addButton(root)!.click());
    await settle();
    expect(text(root, '.ak-ok')).toBeNull();
    expect(text(root, '.ak-sayilar')).toBe('1 hazır · 0 eksik · 0 okunamadı · 0 tekrar');
    expect(state().ham).toBe(before);
  });

  it('imports the older export and tells what it did', async () => {
    const { root, state } = await openSheet();
    const exp = {
      owners: [{ id: 'o1', name: 'Ev', owner_type: 'personal' }],
      cards: [
        { id: 'eski-1', bank: 'Akbank', nickname: 'Axess', statement_day: 5, due_day: 15, owner_id: 'o1', current_debt: 150 },
        { id: 'eski-2', bank: 'Akbank', statement_day: 5 },
      ],
      transactions_count: 7,
    };
    await choose(root, 'quindle.json', JSON.stringify(exp));
    expect(text(root, '.ak-sec p')).toBe('Eski uygulamanın verisi: 2 kart, 1 profil, 7 hareket (aktarılmaz).');
    await act(async () => root.querySelector<HTMLButtonElement>('.ak-sec .btn-primary')!.click());
    await settle();
    expect(text(root, '.ak-ok')).toBe(
      '1 kart ve 1 profil eklendi, 1 kart atlandı (kesim/son ödeme günü eksik). 7 hareket (harcama/ödeme günlüğü) aktarılmadı; yeni uygulama ödemeleri ekstreye bağlar. Tamam',
    );
    expect(state().ham.portfolio.cards!.some((c) => c.account.source_id === 'eski-1')).toBe(true);
  });

  it.each([
    ['Kartlar.XLSX', 'PK…', "Excel dosyasını Excel'de 'Farklı kaydet → CSV (noktalı virgülle ayrılmış)' ile kaydedip onu seç."],
    ['eski.json', '{"cards": {}}', 'Bu dosya eski uygulamanın (Quindle sürümü) verisi değil.'],
    ['boş.csv', 'Tür;Banka;Ad\r\n', 'Dosyada veri satırı bulunamadı.'],
  ])('%s stays on the start view with its file error', async (name, content, error) => {
    const { root } = await openSheet();
    const input = await choose(root, name, content);
    expect(text(root, '.ak-hata')).toBe(error);
    expect(input.value).toBe('');
  });

  it('offers the template as a download without the host, and closes by its buttons', async () => {
    const { root, navigation } = await openSheet();
    expect(text(root, '.ak-sablon li:nth-child(2)')).toBe(
      'Örnek satırları silip kendi kartlarını, kredilerini, düzenli ödemelerini, çeklerini yaz. Tür sütununa "Kredi kartı", "Kredi", "Düzenli ödeme", "Çek" ya da "Kişiye borç" yaz.',
    );
    await act(async () => root.querySelector<HTMLButtonElement>('.ak-sablon button')!.click());
    await settle();
    expect(download).toHaveBeenCalledWith('Pelko aktarma şablonu.csv', 'text/csv;charset=utf-8', expect.stringMatching(/^\uFEFFTür;Banka;/));
    expect(text(root, '.ak-sec > .ak-not')).toBe('Şablon indirildi.');

    await act(() => root.querySelector<HTMLButtonElement>('.modal-foot .btn-plain')!.click());
    expect(navigation().katman).toBeNull();
    expect(root.querySelector('.modal')).toBeNull();
  });
});

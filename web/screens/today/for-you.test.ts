import { describe, expect, it } from 'vitest';
import type { AppContext, CardEntry, Portfolio } from '../../engine';
import type { Label } from '../../state/item-label';
import { card, ctx, obligation, overdraft, paid, stateOf } from '../../test-support/view-fixtures';
import { buildForYouItems, type ForYouItem } from './for-you';
import { activeOf } from '../../test-support/shown-states';

// Today is Wednesday 17 June 2026.

const build = (portfolio: Portfolio, labels: Record<string, Label> = {}, context: AppContext = ctx) =>
  buildForYouItems(activeOf(stateOf(portfolio, labels), context), context);

const withKey = (items: ForYouItem[], prefix: string) => items.filter((item) => item.key.startsWith(prefix));

/** A bill of `lira` first due on `date`, paid from the bank. */
const bill = (id: string, lira: number | null, date: string) =>
  obligation(id, { kind: 'recurring', amount: lira === null ? null : lira * 100, first_date: date, source_id: 'bank' });

/** A card with a limit of ₺1.000 whose June statement used `debt` kuruş of it. */
const usedCard = (id: string, debt: number): CardEntry => card(id, 5, { '2026-06-05': debt }, { limit: 100_000 });

/** A monthly bill from January paid ₺100 a month and then `lastLira` in May. */
const risingBill = (lastLira: number): Portfolio => ({
  obligations: [bill('el', 100, '2026-01-10')],
  payments: ['01', '02', '03', '04', '05'].map((m) =>
    paid({ kind: 'recurring', obligation_id: 'el', original_date: `2026-${m}-10` }, m === '05' ? lastLira * 100 : 10_000, `2026-${m}-10`),
  ),
});

// One row per rule that no other test below reaches: the smallest portfolio
// that sets it off, and the suggestion it gives.
describe('each rule', () => {
  it.each<[string, Portfolio, Record<string, Label>, string, Partial<ForYouItem>[]]>([
    [
      'a bill well above its usual amount',
      risingBill(140),
      { el: { name: 'Elektrik' } },
      'fatura-artis:',
      [{ key: 'fatura-artis:el:2026-05', tur: 'dikkat', baslik: 'Elektrik faturası ortalamanın %40 üstünde' }],
    ],
    ['a bill a little above it', risingBill(139), {}, 'fatura-artis:', []],
    [
      'overdraft interest the bank should have taken',
      { overdrafts: [overdraft('O', 1_000_000)] },
      { O: { name: 'KMH' } },
      'kmh-tahsil:',
      [{ tur: 'soru', baslik: 'KMH faizi tahsil edildi mi?' }],
    ],
    [
      'the most expensive debt',
      { overdrafts: [overdraft('O', 1_000_000)] },
      { O: { name: 'KMH' } },
      'faiz:',
      [
        {
          key: 'faiz:O',
          tur: 'ipucu',
          baslik: 'En pahalı borcun: KMH',
          // "yaklaşık" once, and the rate says it is not the drawer's bare rate.
          metin: 'Bu ay yaklaşık ₺650 faiz (aylık %6,50, vergiler dahil). Fazladan ödeme yapacaksan önce bunu kapatmak en çok kazandırır.',
        },
      ],
    ],
    [
      'a fixed bill due within three days',
      { obligations: [bill('su', 100, '2026-06-19')] },
      { su: { name: 'Su' } },
      'duzenli:',
      [{ key: 'duzenli:recurring|su|2026-06-19', tur: 'soru', baslik: 'Su bu ay da ₺100 mi?' }],
    ],
    [
      'a variable bill due within three days',
      { obligations: [bill('su', 100, '2026-06-19')] },
      { su: { name: 'Su', degisken: true } },
      'duzenli:',
      [{ key: 'duzenli:recurring|su|2026-06-19', tur: 'soru', baslik: 'Su faturası ne kadar geldi?' }],
    ],
    ['a bill due in five days', { obligations: [bill('su', 100, '2026-06-22')] }, {}, 'duzenli:', []],
  ])('%s', (_, portfolio, labels, prefix, expected) => {
    expect(withKey(build(portfolio, labels), prefix)).toEqual(expected.map((item) => expect.objectContaining(item)));
  });
});

describe('the suggestions', () => {
  it('of an empty portfolio are none', () => {
    expect(build({})).toEqual([]);
  });

  it.each([
    [80_000, 'limitinin %80\'i dolu'],
    [82_000, "limitinin %82'si dolu"],
    [83_000, "limitinin %83'ü dolu"],
    [86_000, "limitinin %86'sı dolu"],
    [89_000, "limitinin %89'u dolu"],
    [90_000, "limitinin %90'ı dolu"],
    [99_900, "limitinin %100'ü dolu"],
    [100_000, 'limiti doldu'],
    [79_900, null],
  ])('warn of a card whose statement used %i of ₺1.000 as "%s"', (debt, title) => {
    const items = withKey(build({ cards: [usedCard('K', debt)] }, { K: { name: 'Kart' } }), 'limit:');
    expect(items.map((item) => item.baslik)).toEqual(title === null ? [] : [`Kart ${title}`]);
  });

  it('name the remaining limit, or say a new spend may be refused', () => {
    const [near, full] = withKey(build({ cards: [usedCard('A', 90_000), usedCard('B', 120_000)] }), 'limit:');
    expect(near!.metin).toBe('Kalan ₺100 (yaklaşık). Büyük harcamayı başka karta kaydırmayı düşün.');
    expect(full).toMatchObject({ tur: 'dikkat', baslik: 'B limiti doldu', eylem: { ad: 'Kartı aç', hedef: { tur: 'ayrinti', ref: 'B' } } });
  });

  it('point out three payments on one day, or within three days, only at the first such window', () => {
    const oneDay = build({ obligations: [bill('a', 100, '2026-06-22'), bill('b', 200, '2026-06-22'), bill('c', null, '2026-06-22')] });
    expect(withKey(oneDay, 'yigilma:')).toEqual([
      expect.objectContaining({
        key: 'yigilma:2026-06-22',
        baslik: '22 Haziran: 3 ödeme aynı gün',
        metin: 'Toplam ₺300 ve tutarı eksik olanlar. Hesabında o güne yetecek para olsun.',
        eylem: { ad: 'Takvimde gör', hedef: { tur: 'takvim', gun: '2026-06-22' } },
      }),
    ]);
    const spread = build({
      obligations: [
        bill('a', 100, '2026-06-22'),
        bill('b', 200, '2026-06-23'),
        bill('c', 300, '2026-06-24'),
        ...['d', 'e', 'f'].map((id) => bill(id, 50, '2026-06-29')),
      ],
    });
    expect(withKey(spread, 'yigilma:').map((item) => [item.baslik, item.metin])).toEqual([
      ['22 Haziran – 24 Haziran: 3 ödeme', 'Toplam ₺600. Hesabında o güne yetecek para olsun.'],
    ]);
  });

  it.each([
    [90_000, 'Kart borcu %10 azaldı', 'Son ekstre ₺900, bir önceki ₺1.000.'],
    [90_100, null, null],
  ])('praise a statement falling from ₺1.000 to %i kuruş', (latest, title, text) => {
    const portfolio = { cards: [card('K', 5, { '2026-04-05': 50_000, '2026-05-05': 100_000, '2026-06-05': latest })] };
    const items = withKey(build(portfolio, { K: { name: 'Kart' } }), 'azaldi:');
    expect(items.map((item) => [item.key, item.tur, item.baslik, item.metin])).toEqual(title === null ? [] : [['azaldi:K:2026-06-05', 'basari', title, text]]);
  });

  it.each([
    ['a Sunday in September', '2026-09-27', "27 Eylül Pazar · vade 28 Eylül'e kaydı"],
    ['a Sunday in October', '2026-10-04', "4 Ekim Pazar · vade 5 Ekim'e kaydı"],
  ])('explain a due date moved off %s', (_, first, shifted) => {
    const items = withKey(build({ obligations: [bill('su', 100, first)] }, { su: { name: 'Su' } }, { ...ctx, today: '2026-09-22' }), 'kayma:');
    const sunday = shifted.split(' · ')[0];
    expect(items.map((item) => [item.baslik, item.metin])).toEqual([
      ['Su: son gün kaydı', `${shifted}. ${sunday} iş günü değil; o güne kadar ödersen gecikme sayılmaz.`],
    ]);
  });

  it('ask for the last four digits only of the card without them, among two cards of one bank', () => {
    const portfolio = { cards: [usedCard('A', 0), usedCard('B', 0), usedCard('C', 0)] };
    const labels = {
      A: { name: 'Bonus', bank_id: 'garanti', last4: '1234' },
      B: { name: 'Miles', bank_id: 'garanti' },
      C: { name: 'Tek', bank_id: 'akbank' },
    };
    expect(withKey(build(portfolio, labels), 'son4:')).toEqual([
      expect.objectContaining({
        key: 'son4:B',
        baslik: 'Miles kartının son 4 hanesi?',
        metin: 'Garanti bankasında 2 kartın var; son 4 hane takvimde ve bildirimlerde kartları ayırır.',
        eylem: { ad: 'Ekle', hedef: { tur: 'duzenle', kind: 'card', ref: 'B' } },
      }),
    ]);
  });

  it('say whom a suggestion is about, with the profile only when there are two', () => {
    const cards = [{ ...card('K', 5, {}, { limit: null }), owner_id: 'ev' }];
    const labels = { K: { name: 'Kart', bank: 'Garanti BBVA', last4: '4821' } };
    const one = build({ owners: [{ id: 'ev', name: 'Ev', color: null }], cards }, labels);
    const two = build(
      {
        owners: [
          { id: 'ev', name: 'Ev', color: null },
          { id: 'is', name: 'İş', color: null },
        ],
        cards,
      },
      labels,
    );
    expect(one.filter((item) => item.ref).map((item) => item.kim)).toEqual(['Garanti BBVA · •••• 4821', 'Garanti BBVA · •••• 4821']);
    expect(two.filter((item) => item.ref).map((item) => item.kim)).toEqual(['Garanti BBVA · •••• 4821 · Ev', 'Garanti BBVA · •••• 4821 · Ev']);
    expect(one.map((item) => item.key)).toEqual(['ekstre:K', 'limitsiz:K']);
  });

  it.each([
    [false, 'Son gün 10 Haziran geçti (₺250). Ödediysen işaretle; gecikenlerden çıksın.'],
    [true, 'Son gün 10 Haziran geçti (yaklaşık ₺250). Ödediysen işaretle; gecikenlerden çıksın.'],
  ])('say an overdue amount in one bracket, "yaklaşık" first when it is estimated (variable: %s)', (degisken, metin) => {
    const items = build({ obligations: [bill('su', 250, '2026-06-10')] }, { su: { name: 'Su', degisken } });
    expect(withKey(items, 'gecikti:').map((item) => item.metin)).toEqual([metin]);
  });

  it('say an estimate once where the text already calls it one', () => {
    const interest = withKey(build({ overdrafts: [overdraft('O', 1_000_000)] }, { O: { name: 'KMH' } }), 'kmh-tahsil:');
    expect(interest.map((item) => item.metin)).toEqual([expect.stringMatching(/^\d+ \S+ faiz tahsil günüydü \(yaklaşık ₺[\d.,]+\)\. /)]);
    const variable = withKey(build({ obligations: [bill('su', 100, '2026-06-19')] }, { su: { name: 'Su', degisken: true } }), 'duzenli:');
    expect(variable.map((item) => item.metin)).toEqual([
      'Tahmini ₺100 (son faturaların ortalaması). Son gün 19 Haziran; ödeyince gerçek tutarı gir.',
    ]);
  });

  it('ask whether an overdue payment was made, and refer it to its item', () => {
    const items = build({ obligations: [bill('su', 250, '2026-06-10')] }, { su: { name: 'Su' } });
    expect(withKey(items, 'gecikti:')).toEqual([
      {
        key: 'gecikti:recurring|su|2026-06-10',
        tur: 'soru',
        baslik: 'Su ödendi mi?',
        metin: 'Son gün 10 Haziran geçti (₺250). Ödediysen işaretle; gecikenlerden çıksın.',
        eylem: { ad: 'Ödendi olarak işaretle', hedef: { tur: 'odendi', item_ref: 'recurring|su|2026-06-10' } },
        ref: 'su',
      },
    ]);
  });

  it('praise three months without a late payment, and sort by kind keeping the order of the rules', () => {
    const rent = { ...bill('kira', 1000, '2026-03-10'), count: 3 };
    const payments = ['2026-03-10', '2026-04-10', '2026-05-11'].map((date) =>
      paid({ kind: 'recurring', obligation_id: 'kira', original_date: date.replace('05-11', '05-10') }, 100_000, date),
    );
    const nearlyFull = card('K', 10, { '2026-06-10': 95_000 }, { limit: 100_000 });
    const items = build({ obligations: [rent], payments, cards: [nearlyFull] });
    // The card's due date, Saturday the 20th, moved to Monday: a tip before the spending tip.
    expect(items.map((item) => item.key)).toEqual(['limit:K', 'kayma:card|K|2026-06', 'vade', 'seri:2026-06']);
    expect(items.at(-1)).toMatchObject({ baslik: 'Son 3 ayda hiç gecikme yok', metin: '3 ödemenin hepsi zamanında işaretlendi. Böyle devam!' });
  });
});

describe('the question of a fixed bill due within three days', () => {
  const rent = bill('kira', 27_500, '2026-06-19');
  const partly = paid({ kind: 'recurring', obligation_id: 'kira', original_date: '2026-06-19' }, 1_500_000, '2026-06-16');
  it.each([
    ['with nothing paid', [], ['Kira bu ay da ₺27.500 mi?']],
    // ₺12.500 is what is left of this month, not what the rent is.
    ['paid in part', [partly], []],
  ])('%s', (_case, payments, titles) => {
    const items = withKey(build({ obligations: [rent], payments }, { kira: { name: 'Kira' } }), 'duzenli:');
    expect(items.map((item) => item.baslik)).toEqual(titles);
  });
});

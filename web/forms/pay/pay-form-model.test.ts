import { describe, expect, it } from 'vitest';
import type { Unit } from '../../engine';
import type { AppState } from '../../state/store';
import { stateOf } from '../../test-support/view-fixtures';
import type { PayTarget } from '../../views/pay-target';
import { fullAmountText } from './full-amount-text';
import { overpaymentNote, payFormModel, submitPay, type PayChoice, type PayFormModel } from './pay-form-model';

const TODAY = '2026-11-14';

function payTarget(kind: string, remaining: number | null, minimum: number | null = null, extra: Partial<PayTarget> = {}): PayTarget {
  return {
    item_ref: `x|${kind}`,
    ref: 'r',
    kind,
    name: 'Kalem',
    due_date: '2026-11-20',
    status: 'exact',
    remaining,
    minimum_remaining: minimum,
    minimum_status: minimum === null ? 'unknown' : 'estimated',
    target_type: kind === 'card' ? 'statement' : 'obligation_item',
    target_id: 'hedef',
    ...extra,
  };
}

/** The offered answers as "title amount" or "title ✕ reason", then the extras between them. */
function shape(model: PayFormModel): string[] {
  const text = (o: { title: string; amount: string; kapali?: string }) =>
    o.kapali ? `${o.title} ✕ ${o.kapali}` : [o.title, o.amount].filter((t) => t !== '').join(' ');
  return [
    ...model.amountOptions.map(text),
    ...(model.offersStatement ? ['[Ekstreyi gir ›]'] : []),
    ...(model.chequeNote ? ['[çek notu]'] : []),
    ...(model.other ? [text(model.other)] : []),
    ...(model.markPaid ? [text(model.markPaid)] : []),
  ];
}

describe('pay form options', () => {
  it.each<[string, PayTarget, string[], PayChoice]>([
    ['a card with a minimum below the rest', payTarget('card', 100_000, 20_000), ['Tamamı ₺1.000,00', 'Asgari ₺200,00 (yaklaşık)', 'Kısmi / başka tutar'], 'full'],
    [
      'a card whose minimum equals the rest',
      payTarget('card', 100_000, 100_000),
      ['Tamamı ₺1.000,00', 'Asgari ✕ Asgari kalan borca eşit; Tamamı seçeneğini kullan', 'Kısmi / başka tutar'],
      'full',
    ],
    ['a card whose minimum is paid', payTarget('card', 50_000, 0), ['Tamamı ₺500,00', 'Asgari ✕ Asgari ödendi', 'Kısmi / başka tutar'], 'full'],
    [
      'a card period without a statement',
      payTarget('card', null, null, { status: 'unknown' }),
      [
        'Tamamı ✕ Dönem borcu bilinmiyor; ekstreyi gir',
        'Asgari ✕ Asgari bilinmiyor; ekstreyi gir',
        '[Ekstreyi gir ›]',
        'Ödediğim tutar',
        'Tutarı bilmiyorum, yalnız ödendi işaretle',
      ],
      'other',
    ],
    [
      'a card period paid off',
      payTarget('card', 0, 0),
      ['Tamamı ✕ Bu dönemin kalanı yok', 'Asgari ✕ Asgari ödendi', 'Kısmi / başka tutar'],
      'other',
    ],
    ['a cheque', payTarget('cheque', 100_000), ['Tamamı ₺1.000,00', '[çek notu]'], 'full'],
    ['a note of unknown amount', payTarget('note', null), ['Ödediğim tutar', 'Tutarı bilmiyorum, yalnız ödendi işaretle'], 'other'],
    ['an estimated bill', payTarget('recurring', 45_050, null, { status: 'estimated' }), ['Tamamı ₺450,50 (yaklaşık)', 'Kısmi / başka tutar'], 'full'],
    ['a loan installment', payTarget('loan', 250_000), ['Tamamı ₺2.500,00', 'Kısmi / başka tutar'], 'full'],
  ])('%s', (_, target, offered, initial) => {
    const model = payFormModel(target, TODAY);
    expect(shape(model)).toEqual(offered);
    expect(model.initial).toBe(initial);
    expect(model.foreignNote).toBeNull();
  });

  it.each<[Unit, string | null]>([
    ['TRY', null],
    ['USD', 'Bu borç USD cinsinden. Ödemesini borcun biriminde, ayrıntısından gir.'],
    ['XAU_G', 'Bu borç gram altın cinsinden. Ödemesini borcun biriminde, ayrıntısından gir.'],
  ])('a personal debt in %s: the foreign note instead of a form', (unit, note) => {
    const model = payFormModel(payTarget('personal_debt', 10_000, null, { unit }), TODAY);
    expect(model.foreignNote).toBe(note);
    expect(model.earlyNote === null).toBe(note !== null);
  });

  it('tells an item not yet due that it can be paid early, and names its kind and due date', () => {
    const model = payFormModel(payTarget('card', 100_000, 20_000), TODAY);
    expect(model.subtitle).toBe('Kart · Son ödeme 20 Kas');
    expect(payFormModel(payTarget('recurring', 1, null, { due_date: TODAY }), TODAY).earlyNote).toBeNull();
    expect(payFormModel(payTarget('note', 1, null, { due_date: null }), TODAY).subtitle).toBe('Senet');
  });

  it.each([
    ['card', 'tamamını, asgariyi ya da istediğin kadarını'],
    ['recurring', 'tamamını ya da istediğin kadarını'],
    ['installment', 'tamamını ya da istediğin kadarını'],
    ['cheque', 'tamamını'],
  ])('offers a %s not yet due only the ways its form can pay it', (kind, choices) => {
    const model = payFormModel(payTarget(kind, 100_000, kind === 'card' ? 20_000 : null), TODAY);
    expect(model.earlyNote).toBe(`Vadesi 20 Kas; şimdiden ${choices} ödeyebilirsin.`);
  });

  it('writes amounts with their kuruş, estimates marked', () => {
    expect([fullAmountText(null, 'unknown'), fullAmountText(0, 'exact'), fullAmountText(123_456, 'unverified')]).toEqual([
      'Tutar eksik',
      '₺0,00',
      '₺1.234,56 (yaklaşık)',
    ]);
  });
});

describe('an amount typed above what is left', () => {
  it.each([
    ['a loan installment', payTarget('loan', 100_000), '1.250', 'Kalan ₺1.000,00; fazlası (₺250,00) fazla ödeme olarak görünür.'],
    ['a debt in lira', payTarget('personal_debt', 100_000, null, { unit: 'TRY' }), '1.000,01', 'Kalan ₺1.000,00; fazlası (₺0,01) alacak olarak görünür.'],
    ['no more than is left', payTarget('loan', 100_000), '1.000', null],
    ['an unknown amount left', payTarget('loan', null), '1.000', null],
    ['nothing readable typed', payTarget('loan', 100_000), 'bin', null],
  ] as const)('on %s is said before saving', (_, target, typed, said) => {
    expect(overpaymentNote(target, typed)).toBe(said);
  });
});

describe('pay form submission', () => {
  const state: AppState = stateOf({
    payments: [],
    personal_debts: [
      {
        debt: { id: 'selin', unit: 'TRY', principal: 300_000, open_ended: false, counterparty: 'Selin' },
        payments: [{ id: 'eski', paid_on: '2026-10-01', amount: 100_000, item_number: 1 }],
      },
    ],
  });
  const submit = (target: PayTarget, choice: PayChoice, amountText = '', date = TODAY) =>
    submitPay(target, { choice, amountText, date }, TODAY, 'yeni');

  it.each<[string, PayTarget, PayChoice, string, string, number | null]>([
    ['the whole rest', payTarget('card', 100_000, 20_000), 'full', '', 'full', 100_000],
    ['the minimum', payTarget('card', 100_000, 20_000), 'min', '', 'minimum', 20_000],
    ['part of the rest', payTarget('loan', 100_000), 'other', '500', 'partial', 50_000],
    ['exactly the rest typed', payTarget('loan', 100_000), 'other', '1.000,00', 'other', 100_000],
    ['more than the rest', payTarget('loan', 100_000), 'other', '1200', 'other', 120_000],
    ['an amount against an unknown rest', payTarget('card', null), 'other', '75', 'other', 7_500],
    // A variable bill's remaining is the recent mean: what was billed and paid settles the month.
    ['a variable bill paid below its mean', payTarget('recurring', 184_000, null, { label: { name: 'Elektrik', degisken: true } }), 'other', '1.540', 'full', 154_000],
    ['a fixed bill paid in part', payTarget('recurring', 2_750_000), 'other', '15.000', 'partial', 1_500_000],
    ['only that it was paid', payTarget('card', null), 'isaret', 'yok sayılır', 'mark_paid', null],
  ])('%s', (_, target, choice, typed, kind, amount) => {
    const result = submit(target, choice, typed);
    if (!result.ok) throw new Error(result.message);
    const expected = { id: 'yeni', target_type: target.target_type, target_id: 'hedef', paid_on: TODAY, kind, amount };
    expect(result.record).toEqual(expected);
    expect(result.debtId).toBeNull();
    expect(result.change(state).portfolio.payments).toEqual([expected]);
  });

  it("stores a debt installment in the debt's own list, with its number, and nothing else", () => {
    const target = payTarget('personal_debt', 100_000, null, { ref: 'selin', unit: 'TRY', debt_item_number: 2 });
    const result = submit(target, 'full');
    if (!result.ok) throw new Error(result.message);
    const next = result.change(state);
    expect(result.debtId).toBe('selin');
    expect(next.portfolio.payments).toEqual([]);
    expect(next.portfolio.personal_debts![0]!.payments).toEqual([
      { id: 'eski', paid_on: '2026-10-01', amount: 100_000, item_number: 1 },
      { id: 'yeni', paid_on: TODAY, amount: 100_000, item_number: 2 },
    ]);
  });

  it.each<[string, string, string, string]>([
    ['', '', 'Ödeme tarihini seç', 'an empty date, before the empty amount'],
    ['2026-11-15', '', 'İleri tarihli ödeme girilemez', 'a date after today'],
    [TODAY, '', 'Tutarı yaz', 'an empty amount'],
    [TODAY, '0', 'Tutar 0 olamaz', 'zero'],
    [TODAY, '0,001', 'Tutar 0 olamaz', 'less than a kuruş'],
    [TODAY, '300 USD', 'Tutarı TL olarak gir', 'another currency'],
    [TODAY, '12abc', 'Tutar okunamadı', 'an unreadable amount'],
  ])('refuses (%s, "%s") with "%s": %s', (date, typed, message) => {
    expect(submit(payTarget('loan', 100_000), 'other', typed, date)).toEqual({ ok: false, message });
  });

  it('writes nothing for a debt kept in another unit, whatever is chosen', () => {
    const target = payTarget('personal_debt', 100_000, null, { ref: 'selin', unit: 'USD' });
    expect(submit(target, 'full').ok).toBe(false);
    expect(submit(target, 'other', '10').ok).toBe(false);
  });
});

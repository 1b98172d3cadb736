// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { CardEntry, Payment } from '../../engine';
import { SyncProvided } from '../../test-support/sync-provided';
import { syncOff } from '../../test-support/sync-off';
import { renderInApp, storeHolding, type RenderedApp } from '../../test-support/render-in-app';
import { card, stateOf } from '../../test-support/view-fixtures';
import type { AppState } from '../../state/store';
import { PayStatementLayers } from './pay-statement-layers';
import { PaymentToastHost, usePaymentToast, type PaymentToast } from './payment-toast';

// The demo store's day: Saturday 14 November 2026.
const bare: CardEntry = { account: { source_id: 'bos', limit: 5_000_000, terms: [], statements: [] } };
/** Cut on the 5th, due ten days later (15 November is a Sunday: the 16th); rate 4,25 %. */
const own: CardEntry = { ...card('k', 5, { '2026-10-05': 100_000 }), rates: [{ rate_monthly_bp: 425, valid_from: null }] };
const fixture = (): AppState =>
  stateOf({ cards: [bare, own] }, { bos: { name: 'Boş' }, k: { name: 'Kart', last4: '1234' } });

let rendered: RenderedApp;
afterEach(() => {
  rendered.unmount();
  vi.useRealTimers();
});

async function openStatement(ref: string, state = fixture()) {
  rendered = await renderInApp(
    <SyncProvided value={syncOff}>
      <PayStatementLayers />
    </SyncProvided>,
    await storeHolding(state),
  );
  await act(async () => rendered.navigation().open({ type: 'statement', ref }));
}

const input = (id: string) => rendered.root.querySelector<HTMLInputElement>(`#${id}`)!;
const q = <E extends Element = HTMLElement>(selector: string) => rendered.root.querySelector<E>(selector);

async function fill(id: string, value: string) {
  await act(async () => {
    input(id).value = value;
    input(id).dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function submit() {
  await act(async () => {
    q('#od-stmt-form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
  await act(async () => {});
}

/** Each field's message, by input id. */
function messages(): Record<string, string> {
  const found: Record<string, string> = {};
  for (const field of rendered.root.querySelectorAll('.od-field')) {
    const error = field.querySelector('.od-error');
    if (error) found[field.querySelector('input')!.id] = error.textContent!;
  }
  return found;
}

const savedCard = () => rendered.state().ham.portfolio.cards!.find((c) => c.account.source_id === 'k')!;

type Fill = Partial<Record<'od-cut' | 'od-due' | 'od-amount' | 'od-min' | 'od-rate', string>>;

describe('statement form', () => {
  it.each<[string, string, Fill, Record<string, string>]>([
    [
      'a card without terms or statements, sent empty',
      'bos',
      {},
      { 'od-cut': 'Kesim tarihini seç', 'od-due': 'Son ödeme tarihini seç', 'od-amount': 'Dönem borcunu yaz' },
    ],
    ['an amount with a dollar sign', 'k', { 'od-amount': '$100' }, { 'od-amount': 'Tutarı TL olarak gir' }],
    ['an amount in USD', 'k', { 'od-amount': '100 USD' }, { 'od-amount': 'Tutarı TL olarak gir' }],
    ['a negative amount and a minimum in euros', 'k', { 'od-amount': '-5', 'od-min': '5 EUR' }, {
      'od-amount': 'Tutar eksi olamaz',
      'od-min': 'Tutarı TL olarak gir',
    }],
    ['a due date before the cut', 'k', { 'od-due': '2026-11-04', 'od-amount': '10' }, { 'od-due': 'Son ödeme kesimden önce olamaz' }],
    ['a rate of 101 %', 'k', { 'od-amount': '10', 'od-rate': '101' }, { 'od-rate': "Oran %100'den büyük olamaz" }],
  ])('refuses %s with every message at once, the first field focused', async (_, ref, values, expected) => {
    await openStatement(ref);
    if (values['od-rate'] !== undefined) await act(async () => q<HTMLButtonElement>('.od-rate-row button')!.click());
    for (const [id, value] of Object.entries(values)) await fill(id, value);
    const before = rendered.state().ham;
    await submit();
    expect(messages()).toEqual(expected);
    const first = ['od-cut', 'od-due', 'od-amount', 'od-min', 'od-rate'].find((id) => id in expected)!;
    expect(document.activeElement?.id).toBe(first);
    expect(input(first).getAttribute('aria-invalid')).toBe('true');
    expect(rendered.state().ham).toBe(before);
    expect(rendered.navigation().katman?.type).toBe('statement');
  });

  it('clears a message as its field is edited, and the due message with the cut', async () => {
    await openStatement('bos');
    await submit();
    await fill('od-amount', '5');
    expect(Object.keys(messages())).toEqual(['od-cut', 'od-due']);
    await fill('od-cut', '2026-11-05');
    expect(messages()).toEqual({});
    expect(input('od-cut').hasAttribute('aria-invalid')).toBe(false);
  });

  it.each<[string, Fill, { period_end: string; statement_amount: number; minimum_amount: number | null; due_date: string | null }, number[]]>([
    ['the suggested due date of a card with own terms is not stored', { 'od-amount': '1.000' }, {
      period_end: '2026-11-05',
      statement_amount: 100_000,
      minimum_amount: null,
      due_date: null,
    }, [425]],
    ['a due date moved by a day is stored', { 'od-amount': '1.000', 'od-due': '2026-11-17', 'od-min': '250' }, {
      period_end: '2026-11-05',
      statement_amount: 100_000,
      minimum_amount: 25_000,
      due_date: '2026-11-17',
    }, [425]],
    ['an opened rate field left blank changes no rate', { 'od-amount': '0', 'od-rate': '' }, {
      period_end: '2026-11-05',
      statement_amount: 0,
      minimum_amount: null,
      due_date: null,
    }, [425]],
    ['the current rate written again adds no row', { 'od-amount': '1', 'od-rate': '%4,25' }, {
      period_end: '2026-11-05',
      statement_amount: 100,
      minimum_amount: null,
      due_date: null,
    }, [425]],
    ['a new rate holds from today', { 'od-amount': '1', 'od-rate': '3,5' }, {
      period_end: '2026-11-05',
      statement_amount: 100,
      minimum_amount: null,
      due_date: null,
    }, [425, 350]],
  ])('%s', async (_, values, statement, rates) => {
    await openStatement('k');
    expect([input('od-cut').value, input('od-due').value, input('od-due').min]).toEqual(['2026-11-05', '2026-11-16', '2026-11-05']);
    if (values['od-rate'] !== undefined) await act(async () => q<HTMLButtonElement>('.od-rate-row button')!.click());
    for (const [id, value] of Object.entries(values)) await fill(id, value);
    await submit();
    const saved = savedCard();
    expect(saved.account.statements.find((s) => s.period_end === '2026-11-05')).toMatchObject({ ...statement, entered_by: 'user' });
    expect(saved.rates!.map((r) => r.rate_monthly_bp)).toEqual(rates);
    expect(saved.rates!.at(-1)!.valid_from).toBe(rates.length > 1 ? '2026-11-14' : null);
    expect(rendered.navigation().katman).toBeNull();
  });

  it('follows the cut with the due date until the user sets the due date', async () => {
    await openStatement('k');
    expect(document.activeElement?.id).toBe('od-amount');
    expect(q('.od-field:nth-child(2) .od-hint')?.textContent).toBe('Kartın kuralından önerildi; tatil ve hafta sonu kaydırıldı');
    await fill('od-cut', '2026-12-05');
    expect([input('od-due').value, input('od-due').min]).toEqual(['2026-12-15', '2026-12-05']);
    await fill('od-due', '2026-12-20');
    expect(q('.od-field:nth-child(2) .od-hint')).toBeNull();
    await fill('od-cut', '2027-01-05');
    expect(input('od-due').value).toBe('2026-12-20');
  });

  it('closes at once untouched, and asks first once an amount is typed', async () => {
    const escape = () => act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    await openStatement('k');
    await escape();
    expect(rendered.navigation().katman).toBeNull();
    await act(async () => rendered.navigation().open({ type: 'statement', ref: 'k' }));
    await fill('od-amount', '12.345,67');
    await escape();
    expect(q('.modal-confirm span')?.textContent).toBe('Girdiklerin kaydedilmedi. Kapatırsan kaybolur.');
    await escape();
    expect([q('.modal-confirm'), input('od-amount').value]).toEqual([null, '12.345,67']);
  });

  it('offers the estimated minimum while the minimum is blank', async () => {
    await openStatement('k');
    const hint = () => q('.od-field:nth-child(4) .od-hint')?.textContent;
    expect(hint()).toBe('İsteğe bağlı');
    await fill('od-amount', '10.000');
    expect(hint()).toMatch(/^Boş bırakırsan tahmini ₺[\d.,]+ \(yaklaşık\) kullanılır$/);
    await fill('od-min', '1');
    expect(hint()).toBe('İsteğe bağlı');
  });

  it('replaces the statement of a month already entered, keeping its id, and keeps the history', async () => {
    await openStatement('k');
    expect(q('.od-note')).toBeNull();
    await fill('od-cut', '2026-10-05');
    expect(q('.od-note')?.textContent).toBe('Bu dönemin ekstresi zaten girilmiş; kaydedersen yenisiyle değişir.');
    await fill('od-amount', '2.000');
    await submit();
    const october = savedCard().account.statements.filter((s) => s.period_end?.startsWith('2026-10'));
    expect(october).toEqual([expect.objectContaining({ id: 'k-2026-10-05', statement_amount: 200_000 })]);
    expect(rendered.state().ham.labels.get('k')?.ekstreler).toEqual([
      { period_end: '2026-10-05', statement_amount: 200_000, minimum_amount: null, due_date: null, entered_at: '2026-11-14' },
    ]);
  });

  it.each([
    ['a supplementary card', 'ek', 'Ek kartın harcamaları ana kartın ekstresinde; ekstreyi ana karta gir.'],
    ['an unknown card', 'yok', 'Kart bulunamadı.'],
  ])('for %s shows the note and only "Kapat"', async (_, ref, note) => {
    const ek: CardEntry = { account: { source_id: 'ek', limit: null, parent_card_id: 'k', terms: [], statements: [] } };
    const state = fixture();
    await openStatement(ref, { ...state, portfolio: { cards: [...state.portfolio.cards!, ek] } });
    expect(q('.modal .od-note')?.textContent).toBe(note);
    expect([...rendered.root.querySelectorAll('.modal-foot button')].map((b) => b.textContent)).toEqual(['Kapat']);
    await act(async () => q<HTMLButtonElement>('.modal-foot button')!.click());
    expect(rendered.navigation().katman).toBeNull();
  });
});

describe('payment toast', () => {
  const payment = (id: string): Payment => ({
    id,
    target_type: 'obligation_item',
    target_id: `hedef-${id}`,
    paid_on: '2026-11-14',
    kind: 'full',
    amount: 10_000,
  });
  let toast: PaymentToast;
  function Host() {
    toast = usePaymentToast();
    return <PaymentToastHost toast={toast.toast} onUndo={toast.undo} />;
  }

  async function showToasts(state: AppState) {
    vi.useFakeTimers();
    rendered = await renderInApp(<Host />, await storeHolding(state));
  }
  const shown = () => [...rendered.root.querySelectorAll('.od-toast-host[aria-live=polite] .od-toast[role=status]')].map((t) => t.textContent);
  const pass = (ms: number) =>
    act(() => {
      vi.advanceTimersByTime(ms);
    });

  it('shows the newest payment for a full five seconds and undoes only that one', async () => {
    const [first, second] = [payment('p1'), payment('p2')];
    await showToasts(stateOf({ payments: [first, second] }));
    await act(async () => toast.show(first));
    await pass(3000);
    await act(async () => toast.show(second));
    await pass(4999);
    expect(shown()).toEqual(['Ödeme kaydedildiGeri al']);
    await act(async () => rendered.root.querySelector<HTMLButtonElement>('.od-toast button')!.click());
    await act(async () => {});
    expect(shown()).toEqual([]);
    const reversals = rendered.state().ham.portfolio.payments!.filter((p) => p.kind === 'reversal');
    expect(reversals).toEqual([
      expect.objectContaining({ reverses: 'p2', target_id: 'hedef-p2', paid_on: '2026-11-14', amount: null }),
    ]);
    expect(reversals[0]!.id).not.toBe('p2');
  });

  it('leaves after five seconds, and shows nothing for a reversal', async () => {
    await showToasts(stateOf({}));
    await act(async () => toast.show(payment('p1')));
    await pass(4999);
    expect(shown()).toHaveLength(1);
    await pass(1);
    expect(shown()).toEqual([]);
    await act(async () => toast.show({ ...payment('p3'), kind: 'reversal', amount: null, reverses: 'p1' }));
    expect(shown()).toEqual([]);
  });

  it.each([
    ['a stored payment shows the toast', null, ['Ödeme kaydedildiGeri al']],
    ['a refused save shows none', 'Görüntüleme yetkin var', []],
  ])('from the pay layer: %s', async (_, refusal, toasts) => {
    const cheque = { id: 'cek', kind: 'cheque' as const, source_id: 'bank', amount: 100_000, first_date: '2026-11-20', frequency: 'monthly' as const, count: 1, end_date: null, billed_count: null };
    rendered = await renderInApp(
      <SyncProvided value={syncOff}>
        <PayStatementLayers />
      </SyncProvided>,
      await storeHolding(stateOf({ obligations: [cheque] })),
    );
    if (refusal) rendered.actions().setYazmaDenetimi(() => refusal);
    await act(async () => rendered.navigation().open({ type: 'pay', item_ref: 'installment|cek|1' }));
    await act(async () => {
      rendered.root.querySelector('#od-pay-form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
    });
    await act(async () => {});
    expect(rendered.navigation().katman).toBeNull();
    expect(shown()).toEqual(toasts);
    expect(rendered.state().ham.portfolio.payments ?? []).toHaveLength(refusal ? 0 : 1);
  });

  it("takes a personal debt's installment out of the debt's own list", async () => {
    const paid = payment('p1');
    const debt = {
      debt: { id: 'borc', unit: 'TRY' as const, principal: 50_000, open_ended: false, counterparty: 'Selin' },
      payments: [{ id: 'p0', paid_on: '2026-10-01', amount: 10_000, item_number: 1 }, { id: 'p1', paid_on: '2026-11-14', amount: 10_000, item_number: 2 }],
    };
    await showToasts(stateOf({ personal_debts: [debt] }));
    await act(async () => toast.show(paid, 'borc'));
    await act(async () => rendered.root.querySelector<HTMLButtonElement>('.od-toast button')!.click());
    await act(async () => {});
    expect(rendered.state().ham.portfolio.personal_debts![0]!.payments!.map((p) => p.id)).toEqual(['p0']);
  });
});

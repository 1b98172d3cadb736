// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OverdraftEntry, PersonalDebtEntry, Unit } from '../../engine';
import type { AppState, Store } from '../../state/store';
import { SyncProvided } from '../../test-support/sync-provided';
import { syncOff } from '../../test-support/sync-off';
import { renderInApp, storeHolding, type RenderedApp } from '../../test-support/render-in-app';
import { card, obligation, stateOf } from '../../test-support/view-fixtures';
import { fillText } from './open-ended-model';
import { PayDialog } from './pay-dialog';

// The demo store's day: Saturday 14 November 2026.
const TODAY = '2026-11-14';
const kmh: OverdraftEntry = {
  account: {
    source_id: 'kmh',
    tax_profile: 'individual',
    balance: 123_450,
    terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }],
    rates: [{ rate_monthly_bp: 500, valid_from: null }],
  },
};
const debt = (id: string, unit: Unit, principal: number): PersonalDebtEntry => ({
  debt: { id, unit, principal, open_ended: true, counterparty: id },
  payments: [],
});
const fixture = (): AppState =>
  stateOf(
    {
      cards: [card('k', 5)],
      overdrafts: [kmh],
      obligations: [obligation('cek', { kind: 'cheque', amount: 100_000, first_date: '2026-12-04' })],
      personal_debts: [debt('kerem', 'TRY', 250_000), debt('arda', 'USD', 50_000), debt('nazli', 'XAU_G', 20_000)],
    },
    { kmh: { name: 'Ek hesap' }, cek: { name: 'Çek 1' } },
  );

let rendered: RenderedApp;
afterEach(() => rendered.unmount());

async function openPay(item_ref: string, onSaved = vi.fn(), store?: Store) {
  function Host() {
    return <PayDialog item_ref={item_ref} onSaved={onSaved} />;
  }
  rendered = await renderInApp(
    <SyncProvided value={syncOff}>
      <Host />
    </SyncProvided>,
    store ?? (await storeHolding(fixture())),
  );
  await act(async () => rendered.navigation().open({ type: 'pay', item_ref }));
  return onSaved;
}

const q = <E extends Element = HTMLElement>(selector: string) => rendered.root.querySelector<E>(selector);
const texts = (selector: string) => [...rendered.root.querySelectorAll(selector)].map((e) => e.textContent);

async function fill(selector: string, value: string) {
  await act(async () => {
    const input = q<HTMLInputElement>(selector)!;
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function submit(form: string) {
  await act(async () => {
    q(`#${form}`)!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
  await act(async () => {});
}

describe('the "Ödendi" form', () => {
  it('pays a cheque whole, focused on its one answer, and reports the saved record', async () => {
    const onSaved = await openPay('installment|cek|1');
    expect(texts('.od-opt-title')).toEqual(['Tamamı']);
    expect(texts('.od-options .od-note')).toEqual(['Çek ve senet bölünmez; tamamı ödenir.']);
    expect(document.activeElement).toBe(q('input[name=od-secim][value=full]'));
    expect(q<HTMLInputElement>('input[type=date]')!.max).toBe(TODAY);
    await fill('input[type=date]', '2026-11-15');
    await submit('od-pay-form');
    expect(q('.od-error[role=alert]')?.textContent).toBe('İleri tarihli ödeme girilemez');
    await fill('input[type=date]', TODAY);
    expect(q('.od-error')).toBeNull();
    // Pressed twice before the save has finished: stored once.
    await act(async () => {
      for (let press = 0; press < 2; press++) {
        q('#od-pay-form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
      }
    });
    await act(async () => {});
    expect(rendered.state().ham.portfolio.payments).toHaveLength(1);
    const [record] = rendered.state().ham.portfolio.payments!;
    expect(record).toMatchObject({ kind: 'full', amount: 100_000, paid_on: TODAY, target_type: 'obligation_item' });
    expect(onSaved).toHaveBeenCalledWith(record, null);
    expect(rendered.navigation().katman).toBeNull();
  });

  it('gives the amount field the focus when it appears, and marks an unknown card period paid', async () => {
    await openPay('card|k|2026-11');
    expect(document.activeElement).toBe(q('.od-other input'));
    expect(q('.od-head-amt b')?.className).toBe('num od-missing');
    await act(async () => q<HTMLInputElement>('input[value=isaret]')!.click());
    expect(q('.od-other')).toBeNull();
    expect(q('.modal-foot .btn-primary')?.textContent).toBe('Ödendi olarak işaretle');
    await submit('od-pay-form');
    expect(rendered.state().ham.portfolio.payments).toEqual([expect.objectContaining({ kind: 'mark_paid', amount: null })]);
  });

  it('sends a card without a statement to statement entry', async () => {
    await openPay('card|k|2026-11');
    await act(async () => q<HTMLButtonElement>('.od-ekstre')!.click());
    expect(rendered.navigation().katman).toEqual({ type: 'statement', ref: 'k' });
  });

  it('cannot find an item that is gone', async () => {
    await openPay('installment|yok|1');
    expect(q('.modal-head h2')?.textContent).toBe('Ödendi');
    expect(q('.od-note')?.textContent).toBe('Bu ödeme bulunamadı. Kayıt değişmiş ya da silinmiş olabilir.');
    expect(texts('.modal-foot button')).toEqual(['Kapat']);
  });
});

describe('the open-ended dialog', () => {
  it.each([
    [250_000, '2500'],
    [123_450, '1234,5'],
    [5, '0,05'],
    [0, '0'],
  ])('"Tamamını kapat" writes %i kuruş as "%s"', (amount, text) => {
    expect(fillText(amount)).toBe(text);
  });

  it('pays into an overdraft account, previewing the balance after', async () => {
    const onSaved = await openPay('kmh:kmh');
    expect(q('.modal-head h2')?.textContent).toBe("KMH'ye ödeme");
    expect(q('.od-head-amt')?.textContent).toBe('Güncel bakiye₺1.234,50');
    expect(document.activeElement).toBe(q('.od-other input'));
    await submit('od-vadesiz-form');
    expect(q('.od-error')?.textContent).toBe('Ödediğin tutarı yaz');
    await act(async () => q<HTMLButtonElement>('.od-note .ghost')!.click());
    expect(q<HTMLInputElement>('.od-other input')!.value).toBe('1234,5');
    await fill('.od-other input', '234,50');
    expect(q('.od-note')?.textContent).toBe('Ödemeden sonra bakiye ₺1.000,00. Tamamını kapat');
    await submit('od-vadesiz-form');
    const account = rendered.state().ham.portfolio.overdrafts![0]!.account;
    expect(account.balance_snapshots).toEqual([{ as_of: TODAY, amount: 100_000, entered_by: 'user' }]);
    expect(onSaved).not.toHaveBeenCalled();
    expect(rendered.navigation().katman).toBeNull();
  });

  it("pays towards a lira debt into the debt's own list", async () => {
    await openPay('kisi:kerem');
    expect(q('.od-head-amt')?.textContent).toBe('Kalan borç₺2.500,00');
    await fill('.od-other input', '100');
    await submit('od-vadesiz-form');
    expect(rendered.state().ham.portfolio.personal_debts![0]!.payments).toEqual([
      { id: expect.any(String), paid_on: TODAY, amount: 10_000 },
    ]);
  });

  it.each([
    ['arda', 'USD', '$500,00'],
    ['nazli', 'gram altın', '20 gr'],
  ])('offers nothing to write for a debt in another unit (%s)', async (id, unitText, current) => {
    await openPay(`kisi:${id}`);
    expect(q('.od-head-amt b')?.textContent).toBe(current);
    expect(q('.od-note')?.textContent).toBe(`Bu borç ${unitText} cinsinden. Ödemesini borcun biriminde, ayrıntısından gir.`);
    expect([q('input'), q('.modal-foot .btn-primary')]).toEqual([null, null]);
    const before = rendered.state().ham;
    await submit('od-vadesiz-form');
    expect(rendered.state().ham).toBe(before);
  });

  it('says so when the account is gone', async () => {
    await openPay('kmh:yok');
    expect(q('.od-note')?.textContent).toBe('Kayıt bulunamadı.');
    await act(async () => q<HTMLButtonElement>('.modal-foot button')!.click());
    expect(rendered.navigation().katman).toBeNull();
  });
});

describe('a pay form while the vault saves', () => {
  // The fixture's store, whose saves from now on wait for `answer`.
  async function heldStore() {
    const store = await storeHolding(fixture());
    let answer!: (saved: boolean) => void;
    const answered = new Promise<boolean>((resolve) => (answer = resolve));
    const held: Store = {
      kind: store.kind,
      yerel: store.yerel,
      load: () => store.load(),
      save: async (state, setAside) => {
        if (!(await answered)) throw new Error('disk dolu');
        await store.save(state, setAside);
      },
    };
    return { held, answer };
  }

  it.each([
    ['"Ödendi"', 'installment|cek|1', 'od-pay-form', true],
    ['"Ödendi"', 'installment|cek|1', 'od-pay-form', false],
    ['overdraft', 'kmh:kmh', 'od-vadesiz-form', true],
  ])('the %s form closes with the payment shown, before the vault answers (saved: %s)', async (_, ref, form, saves) => {
    const { held, answer } = await heldStore();
    const onSaved = await openPay(ref, vi.fn(), held);
    if (form === 'od-vadesiz-form') await fill('.od-other input', '100');
    const before = rendered.state().ham;
    await submit(form);
    expect(rendered.navigation().katman).toBeNull();
    expect(rendered.state().ham).not.toBe(before);
    expect(onSaved).not.toHaveBeenCalled();

    await act(async () => answer(saves));
    await act(async () => {});
    // The toast's undo is offered for a stored payment only.
    expect(onSaved).toHaveBeenCalledTimes(saves && form === 'od-pay-form' ? 1 : 0);
    expect(q('.kayit-hatasi')?.textContent ?? null).toEqual(saves ? null : expect.stringContaining('disk dolu'));
  });
});

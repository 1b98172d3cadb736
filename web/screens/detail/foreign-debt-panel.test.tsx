// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import type { PersonalDebtEntry } from '../../engine';
import { stateOf } from '../../test-support/view-fixtures';
import { RIGHTS, TODAY, openDrawer, type OpenDrawer } from '../../test-support/drawer-harness';

let d: OpenDrawer;
afterEach(() => d.unmount());

// A dollar debt of $1.000 in four installments of $250 from 1 October, and
// 22,5 gr of gold owed with no date; no rate of either unit yet.
const usd: PersonalDebtEntry = {
  debt: { id: 'U', unit: 'USD', principal: 100_000, open_ended: false, installment_amount: 25_000, count: 4, first_date: '2026-10-01', frequency: 'monthly' },
  payments: [],
};
const gold: PersonalDebtEntry = { debt: { id: 'G', unit: 'XAU_G', principal: 22_500, open_ended: true }, payments: [] };
const state = () => stateOf({ personal_debts: [usd, gold] }, { U: { name: 'Deniz' }, G: { name: 'Nazlı' } });

const fact = (label: string) =>
  [...document.querySelectorAll('.ay-info > div')].find((row) => row.querySelector('dt')?.textContent === label)?.querySelector('dd')?.textContent;

describe('a debt in another unit', () => {
  it.each([
    ['U', 'Bugünün kurunu gir', '1 USD bugün kaç TL?', '41,50', { unit: 'USD', rate_try: 4_150, as_of: TODAY, source: 'user' }, '≈ ₺41.500,00'],
    ['G', 'Bugünün gram fiyatını gir', '1 gr altın bugün kaç TL?', '3.215,40', { unit: 'XAU_G', rate_try: 321_540, as_of: TODAY, source: 'user' }, '≈ ₺72.346,50'],
  ])('%s takes today\'s rate from the rate line, and its lira value follows', async (ref, button, label, typed, stored, lira) => {
    d = await openDrawer(ref, { state: state() });
    expect(fact('TL karşılığı')).toBe('Kur eksik');
    expect(d.q('.ay-fx-line')!.textContent).toContain('Kur girilmemiş');
    await d.press('.ay-fx button', button);
    await d.fill(label, typed);
    await d.submit();
    expect(d.last().portfolio.fx_rates).toEqual([stored]);
    expect(fact('TL karşılığı')).toBe(lira);
  });

  it('takes a second rate of the same day in place of the first', async () => {
    d = await openDrawer('U', { state: state() });
    for (const typed of ['41', '42,25']) {
      await d.press('.ay-fx button', 'Bugünün kurunu gir');
      await d.fill('1 USD bugün kaç TL?', typed);
      await d.submit();
    }
    expect(d.last().portfolio.fx_rates).toEqual([{ unit: 'USD', rate_try: 4_225, as_of: TODAY, source: 'user' }]);
  });

  it('is paid in its own unit from the footer, on the first installment not paid in full', async () => {
    d = await openDrawer('U', { state: state() });
    await d.press('.modal-foot button', 'Ödendi olarak işaretle');
    expect(d.texts('.ay-field span')).toEqual(['Ödediğin tutar (USD)', 'Ödeme günü']);
    await d.fill('Ödediğin tutar', '250');
    await d.submit();
    const payments = d.last().portfolio.personal_debts![0]!.payments;
    expect(payments).toEqual([{ id: expect.any(String), paid_on: TODAY, amount: 25_000, item_number: 1 }]);
    expect(fact('Kalan')).toBe('750 USD');
  });

  it.each([
    ['', 'Ödediğin tutarı gr olarak yaz'],
    ['0', 'Ödediğin tutarı gr olarak yaz'],
    ['-1', 'Ödediğin tutarı gr olarak yaz'],
  ])('refuses the amount %j', async (typed, message) => {
    d = await openDrawer('G', { state: state() });
    await d.press('.ay-fx button', 'Ödeme gir (gr)');
    await d.fill('Ödediğin tutar', typed);
    await d.submit();
    expect(d.texts('.ay-form .ay-error')).toEqual([message]);
    expect(d.store.saved).toEqual([]);
  });

  it('keeps the grams of a gold payment', async () => {
    d = await openDrawer('G', { state: state() });
    await d.press('.ay-fx button', 'Ödeme gir (gr)');
    await d.fill('Ödediğin tutar', '2,5');
    await d.submit();
    expect(d.last().portfolio.personal_debts![1]!.payments).toEqual([{ id: expect.any(String), paid_on: TODAY, amount: 2_500 }]);
    expect(fact('Kalan')).toBe('20 gr');
  });

  it('reads a gold payment of three decimals as grams, and takes it back with "Geri al"', async () => {
    d = await openDrawer('G', { state: state() });
    await d.press('.ay-fx button', 'Ödeme gir (gr)');
    await d.fill('Ödediğin tutar', '5,125');
    await d.submit();
    expect(d.last().portfolio.personal_debts![1]!.payments).toEqual([{ id: expect.any(String), paid_on: TODAY, amount: 5_125 }]);
    expect(fact('Kalan')).toBe('17,375 gr');
    expect(d.texts('.od-toast span')).toEqual(['Ödeme kaydedildi']);
    await d.press('.od-toast button', 'Geri al');
    const undone = d.last();
    expect(undone.portfolio.personal_debts![1]!.payments).toEqual([]);
    // The reversal is kept beside the other payments, aimed at the debt itself.
    expect(undone.portfolio.payments).toEqual([expect.objectContaining({ kind: 'reversal', target_id: 'G', paid_on: TODAY })]);
    expect(fact('Kalan')).toBe('22,5 gr');
  });

  it('keeps a payment beyond what is left, says so first, and shows what was paid over', async () => {
    d = await openDrawer('U', { state: state() });
    await d.press('.ay-fx button', 'Ödeme gir (USD)');
    await d.fill('Ödediğin tutar', '1.250');
    expect(d.texts('.ay-fazla')).toEqual(['Kalan 1.000 USD; fazlası (250 USD) alacak olarak görünür.']);
    expect(d.texts('.ay-form .okunan')).toEqual(['Okunan: 1.250,00 USD']);
    await d.submit();
    expect(d.last().portfolio.personal_debts![0]!.payments).toEqual([{ id: expect.any(String), paid_on: TODAY, amount: 125_000, item_number: 1 }]);
    expect([fact('Kalan'), fact('Fazla ödenen')]).toEqual(['0 USD', '250 USD']);
  });

  it('offers a viewer neither form', async () => {
    d = await openDrawer('U', { state: state(), rights: RIGHTS.viewer });
    expect(d.q('.ay-fx-line')).not.toBeNull();
    expect(d.q('.ay-fx button')).toBeNull();
  });
});

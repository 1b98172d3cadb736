// @vitest-environment happy-dom
import { render } from 'preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { NextPayment, LimitPanel as LimitValues } from '../../views/detail';
import { LimitPanel } from './limit-panel';
import { NextPaymentPanel } from './next-payment-panel';

const root = document.createElement('div');
document.body.append(root);
afterEach(() => render(null, root));

const TODAY = '2026-11-14';
const next = (extra: Partial<NextPayment>): NextPayment => ({
  item_ref: 'x',
  amount: 125_000,
  status: 'exact',
  due: '2026-11-17',
  overdue: false,
  minimum: null,
  minimumStatus: 'unknown',
  ...extra,
});
const text = (selector: string) => root.querySelector(selector)?.textContent ?? null;

describe('next payment', () => {
  it.each([
    ['a known amount', {}, ['', '3 gün'], '₺1.250,00', 'Son gün Salı, 17 Kasım'],
    ['due today', { due: TODAY }, ['', 'Bugün'], '₺1.250,00', 'Son gün Cumartesi, 14 Kasım'],
    ['an estimate', { status: 'estimated', due: '2026-11-15' }, ['est', 'tahmini · Yarın'], '₺1.250,00 (yaklaşık)', 'Son gün Pazar, 15 Kasım'],
    ['an unverified amount', { status: 'unverified' }, ['est', 'tahmini · 3 gün'], '₺1.250,00 (yaklaşık)', 'Son gün Salı, 17 Kasım'],
    ['overdue', { overdue: true, due: '2026-11-10' }, ['late', 'Gecikti'], '₺1.250,00', 'Son gün Salı, 10 Kasım'],
    ['an unknown amount', { amount: null, status: 'unknown' }, ['', 'Tutar eksik'], 'Tutar eksik', 'Son gün Salı, 17 Kasım'],
    ['no due date', { due: null }, null, '₺1.250,00', 'Son ödeme günü eksik'],
    ['dollars at a rate', { status: 'estimated', amount: 7_664_618, unitText: '1.775,45 USD' }, ['est', 'tahmini · 3 gün'], '1.775,45 USD · ₺76.646,18 (yaklaşık)', 'Son gün Salı, 17 Kasım'],
    ['dollars without a rate', { amount: null, status: 'unknown', unitText: '1.775,45 USD' }, ['', 'Kur eksik'], '1.775,45 USD · kur eksik', 'Son gün Salı, 17 Kasım'],
    [
      'a card with its minimum',
      { minimum: 25_000, minimumStatus: 'estimated' },
      ['', '3 gün'],
      '₺1.250,00',
      'Son gün Salı, 17 Kasım · Asgari ₺250 (yaklaşık)',
    ],
  ] as const)('%s', (_, extra: Partial<NextPayment>, pill, amount, line) => {
    render(<NextPaymentPanel next={next(extra)} note="" today={TODAY} />, root);
    const pillEl = root.querySelector('.ay-next-head .ay-pill');
    expect(pillEl ? [pillEl.className.replace('ay-pill', '').trim(), pillEl.textContent] : null).toEqual(pill);
    expect(text('.ay-next-num')).toBe(amount);
    expect(root.querySelector('.ay-next-num')?.classList.contains(extra.amount === null && !extra.unitText ? 'missing' : 'num')).toBe(true);
    expect(text('.ay-next-line')).toBe(line);
  });

  it('without one shows the note', () => {
    render(<NextPaymentPanel next={null} note="Vadesiz" today={TODAY} />, root);
    expect([root.querySelector('section')?.className, text('small'), text('p')]).toEqual(['ay-next empty', 'Sonraki ödeme', 'Vadesiz']);
  });
});

const limits = (extra: Partial<LimitValues>): LimitValues => ({
  available: '₺30.000,00',
  limit: '₺50.000,00',
  debt: '₺20.000,00',
  used: 0.4,
  usedText: '%40 dolu',
  over: null,
  note: 'Son ekstreye göre; ekstreden sonraki harcamalar dahil değil',
  supplementary: false,
  ...extra,
});

describe('limit panel', () => {
  it.each([
    ['under the limit', {}, '₺30.000,00', ['bc-meter ay-meter', '40', '40%']],
    ['nearly full', { used: 0.85, usedText: '%85 dolu' }, '₺30.000,00', ['bc-meter ay-meter high', '85', '85%']],
    ['over the limit', { used: 1, usedText: '%100 dolu', over: '₺1.500,00', available: '₺0,00' }, 'Limit ₺1.500,00 aşıldı', ['bc-meter ay-meter full', '100', '100%']],
    ['barely used', { used: 0.004, usedText: '%0 dolu' }, '₺30.000,00', ['bc-meter ay-meter', '0', '2%']],
    ['an unknown debt', { used: null, usedText: null, available: null, debt: null }, 'Bilinmiyor', null],
  ] as const)('%s', (_, extra: Partial<LimitValues>, figure, meter) => {
    render(<LimitPanel l={limits(extra)} onStatement={() => {}} />, root);
    expect(text('.ay-limit-num')).toBe(figure);
    const m = root.querySelector<HTMLElement>('[role=meter]');
    expect(m ? [m.className, m.getAttribute('aria-valuenow'), m.querySelector('i')!.style.width] : null).toEqual(meter);
    if (m) expect(m.getAttribute('aria-label')).toBe(`Doluluk ${extra.usedText ?? '%40 dolu'}`);
    expect([...root.querySelectorAll('.ay-limit-row dd')].map((dd) => dd.textContent)).toEqual([
      '₺50.000,00',
      extra.debt === null ? 'Bilinmiyor' : '₺20.000,00',
    ]);
  });

  it.each([
    ['offers only to add it while its debt is unknown', null, ['ay-limit-head', 'ay-suggest']],
    ['offers to add it beside the debt entered', '₺8.120,55', ['ay-limit-head', 'ay-suggest', 'ay-limit-row', 'ay-hint']],
  ] as const)('of a main card without a limit %s', (_, debt, parts) => {
    const onLimit = vi.fn();
    render(<LimitPanel l={limits({ limit: null, available: null, used: null, usedText: null, debt })} onLimit={onLimit} onStatement={() => {}} />, root);
    expect([...root.querySelectorAll('.ay-limit > *')].map((el) => el.className)).toEqual(parts);
    if (debt) expect(root.querySelector('.ay-limit-row dd')?.textContent).toBe(debt);
    root.querySelector<HTMLButtonElement>('.ay-suggest')!.click();
    expect(onLimit).toHaveBeenCalledOnce();
  });

  it.each([
    ['a main card', false, () => {}, ['Ekstre gir']],
    ['a supplementary card', true, () => {}, []],
    ['without the right', false, undefined, []],
  ] as const)('"Ekstre gir" on %s', (_, supplementary, onStatement, buttons) => {
    render(<LimitPanel l={limits({ supplementary })} onStatement={onStatement} />, root);
    expect([...root.querySelectorAll('button')].map((b) => b.textContent)).toEqual(buttons);
  });
});

// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { IsoDate } from '../../engine';
import { twoWeekDays } from '../../text/date-labels';
import { dayOf, dayRow } from '../../test-support/calendar-fixtures';
import type { DayGroup } from '../../views/row-groups';
import type { GridModel } from './calendar-model';
import { MonthGrid, type MonthGridProps } from './month-grid';

const TODAY = '2026-11-14';
let root: HTMLElement | undefined;

function unmount() {
  if (!root) return;
  render(null, root);
  root.remove();
  root = undefined;
}

function draw(props: Partial<MonthGridProps> & { m: GridModel }) {
  unmount();
  const onSelect = vi.fn();
  const into = document.createElement('div');
  document.body.append(into);
  root = into;
  act(() => render(<MonthGrid today={TODAY} selected={null} onSelect={onSelect} {...props} />, into));
  return onSelect;
}

afterEach(unmount);

const days = (...groups: DayGroup[]): Map<IsoDate, DayGroup> => new Map(groups.map((g) => [g.date, g]));
const rowsOn = (date: IsoDate, count: number, amount = 100_000) =>
  dayOf(Array.from({ length: count }, (_, k) => dayRow(`${date}|${k}`, { date, amount })));
const cell = (date: IsoDate) => root!.querySelector<HTMLButtonElement>(`[data-date="${date}"]`)!;

function press(date: IsoDate, key: string): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
  act(() => {
    cell(date).dispatchEvent(event);
  });
  return event;
}

describe('MonthGrid keys', () => {
  it.each([
    ['ArrowRight on the last day', '2026-11-30', 'ArrowRight', null],
    ['ArrowDown from the 28th of a 30-day month', '2026-11-28', 'ArrowDown', null],
    ['ArrowLeft on the 1st', '2026-11-01', 'ArrowLeft', null],
    ['ArrowDown inside the month', '2026-11-20', 'ArrowDown', '2026-11-27'],
    ['ArrowUp inside the month', '2026-11-20', 'ArrowUp', '2026-11-13'],
  ])('%s', (_, from, key, target) => {
    const onSelect = draw({ m: { month: '2026-11', days: new Map() }, selected: from });
    const event = press(from, key);
    expect(event.defaultPrevented).toBe(true);
    expect(onSelect.mock.calls).toEqual(target ? [[target]] : []);
  });

  it('moves the focus to the new day on the next frame and leaves other keys alone', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(callback));
    draw({ m: { month: '2026-11', days: new Map() }, selected: '2026-11-20' });
    expect(press('2026-11-20', 'Enter').defaultPrevented).toBe(false);
    press('2026-11-20', 'ArrowRight');
    expect(document.activeElement).not.toBe(cell('2026-11-21'));
    frames.forEach((frame) => frame(0));
    expect(document.activeElement).toBe(cell('2026-11-21'));
    vi.restoreAllMocks();
  });

  it('keeps one tab stop: the chosen day, else today, else the first of the two weeks', () => {
    const stops = () => [...root!.querySelectorAll('[tabindex="0"]')].map((c) => c.getAttribute('data-date'));
    draw({ m: { month: '2026-11', days: new Map() }, selected: '2026-11-03' });
    expect(stops()).toEqual(['2026-11-03']);
    draw({ m: { month: '2026-11', days: new Map() } });
    expect(stops()).toEqual([TODAY]);
    const gunler = twoWeekDays('2026-11-30');
    draw({ m: { days: new Map() }, gunler });
    expect(stops()).toEqual(['2026-11-30']);
    // The two weeks do not page either.
    expect(press('2026-11-30', 'ArrowUp').defaultPrevented).toBe(true);
  });
});

describe('MonthGrid cells', () => {
  it.each([
    ['three rows in a month: all three', undefined, 3, 3, null],
    ['four rows in a month: two and the rest', undefined, 4, 2, '+2 ödeme'],
    ['six rows in two weeks: all six', twoWeekDays('2026-11-16'), 6, 6, null],
    ['eight rows in two weeks: five and the rest', twoWeekDays('2026-11-16'), 8, 5, '+3 ödeme'],
  ])('list %s', (_, gunler, count, chips, more) => {
    const m = { month: '2026-11', days: days(rowsOn('2026-11-20', count)) };
    draw(gunler ? { m, gunler } : { m });
    const cellChips = cell('2026-11-20').querySelector('.tk-kalemler')!;
    expect(cellChips.querySelectorAll('.tk-kalem').length).toBe(chips);
    expect(cellChips.querySelector('.tk-kalem-fazla')?.textContent ?? null).toBe(more);
  });

  it('tints each day by its share of the heaviest day, and reads its day, holiday, summary and cuts', () => {
    const reflected = dayRow('y', { date: '2026-11-20', item_ref: null, reflectedOn: 'Şahsi Kart' });
    const late = dayRow('g', { date: '2026-11-10', status: 'overdue' });
    const cut = { key: 'k', ref: 'K', name: 'Bonus', last4: null, date: '2026-11-20', gradient: 'var(--sir-nar)' };
    draw({
      m: { month: '2026-11', days: days(rowsOn('2026-11-12', 2), dayOf([dayRow('a', { date: '2026-11-20' }), reflected]), dayOf([late])) },
      kesim: new Map([['2026-11-20', [cut, { ...cut, key: 'k2' }]]]),
      tatil: new Map([['2026-11-20', { date: '2026-11-20', name: 'Bayram', half_day: true }]]),
      selected: '2026-11-20',
    });
    const twenty = cell('2026-11-20');
    expect([cell('2026-11-12').style.getPropertyValue('--yuk'), twenty.style.getPropertyValue('--yuk')]).toEqual(['28%', '17%']);
    expect(cell('2026-11-21').getAttribute('style')).toBeNull();
    expect(twenty.querySelector('.okunur')!.textContent).toBe('20 Kasım Cuma, Bayram, 1 ödeme · ₺1.000, 2 hesap kesimi');
    expect(twenty.className).toBe('tk-cell selected half-holiday');
    expect([twenty.getAttribute('aria-pressed'), twenty.querySelector('.tk-tatil')!.textContent]).toEqual(['true', 'Yarım gün']);
    // The reflected row is a strip, not a chip, and not part of the total.
    expect([twenty.querySelectorAll('.tk-kalem').length, twenty.querySelectorAll('.tk-strips i').length]).toEqual([1, 2]);
    expect(twenty.querySelector('.tk-cell-amt')!.className).toBe('tk-cell-amt num');
    expect(cell('2026-11-12').querySelector('.tk-cell-amt')!.className).toBe('tk-cell-amt num toplam');
    expect(cell('2026-11-10').className).toBe('tk-cell past late');
    expect(cell(TODAY).getAttribute('aria-current')).toBe('date');
  });

  it('names the month on the first of the two weeks and on every 1st', () => {
    draw({ m: { days: new Map() }, gunler: twoWeekDays('2026-11-23') });
    expect([...root!.querySelectorAll('.tk-num-ay')].map((s) => s.closest('[data-date]')!.getAttribute('data-date'))).toEqual([
      '2026-11-23',
      '2026-12-01',
    ]);
    expect(cell('2026-12-01').querySelector('.tk-num')!.textContent).toBe('1 Ara');
  });

  it.each([
    [true, ['tutar belli', 'yaklaşık tutar (~)', 'tutar eksik', 'gecikti', 'ödendi', 'hesap kesimi', 'resmî tatil']],
    [false, ['hesap kesimi', 'resmî tatil']],
  ])('explains the payment marks only when asked (%s)', (odemeAciklamasi, entries) => {
    draw({ m: { month: '2026-11', days: new Map() }, odemeAciklamasi });
    expect([...root!.querySelectorAll('.tk-legend span')].map((s) => s.textContent!.trim())).toEqual(entries);
  });
});

// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Portfolio } from '../../engine';
import { permissionsOf } from '../../sync/permissions';
import { dayOf, dayRow, renderCalendarPart, type CalendarRender } from '../../test-support/calendar-fixtures';
import { spokenText } from '../../test-support/dom-actions';
import type { RenderedApp } from '../../test-support/render-in-app';
import { FIRST_STEP } from '../../ui/drawn-in-steps';
import type { DayRow } from '../../views/day-rows';
import { CalendarDay } from './calendar-day';
import { CalendarList } from './calendar-list';
import { CalendarRow } from './calendar-row';

let rendered: RenderedApp;
afterEach(() => rendered.unmount());

async function drawRow(row: DayRow, options: CalendarRender = {}) {
  rendered = await renderCalendarPart(
    <ul>
      <CalendarRow s={row} />
    </ul>,
    options,
  );
  return rendered.root.querySelector('.tk-row')!;
}

const twoOwners: Portfolio = {
  owners: [
    { id: 'ev', name: 'Ev', color: '#19b5a8' },
    { id: 'is', name: 'İş', color: '#4c7dff' },
  ],
  obligations: [
    { id: 'R', kind: 'recurring', source_id: 'bank', amount: 1, first_date: null, count: null, end_date: null, billed_count: null, owner_id: 'is' },
  ],
};

describe('CalendarRow', () => {
  it('opens the pay dialog with the item key from "Ödendi", and the detail from the row', async () => {
    const row = await drawRow(dayRow('recurring|R|2026-11-20', { name: 'Kira' }));
    const pay = row.querySelector<HTMLButtonElement>('.tk-pay')!;
    expect([pay.textContent, pay.getAttribute('aria-label')]).toEqual(['Ödendi', 'Kira ödendi olarak işaretle']);
    await act(async () => pay.click());
    expect(rendered.navigation().katman).toEqual({ type: 'pay', item_ref: 'recurring|R|2026-11-20' });
    await act(async () => row.querySelector<HTMLButtonElement>('.tk-row-main')!.click());
    expect(rendered.navigation().katman).toEqual({ type: 'detail', ref: 'R' });
  });

  it.each([
    ['a paid row', dayRow('a', { status: 'paid', item_ref: null }), {}],
    ['a row without an item key', dayRow('a', { item_ref: null }), {}],
    ['a row of a profile the user only views', dayRow('a'), { yetkiOf: () => permissionsOf('goruntuleyici') }],
  ])('%s has no "Ödendi" but keeps the gap', async (_, s, options) => {
    const row = await drawRow(s, options);
    expect([row.querySelector('.tk-pay'), row.querySelectorAll('.tk-pay-gap').length]).toEqual([null, 1]);
  });

  it('is payable by a profile\'s accountant', async () => {
    const row = await drawRow(dayRow('a'), { yetkiOf: () => permissionsOf('muhasebeci') });
    expect(row.querySelector('.tk-pay')).not.toBeNull();
  });

  it.each([
    [
      'an unpaid card period with its minimum',
      dayRow('card|K|2026-11', {
        kind: 'card',
        ref: 'K',
        name: 'Bonus',
        typeLabel: 'Dönem borcu',
        amount: 870_000,
        amountStatus: 'estimated',
        status: 'estimated',
        date: '2026-11-15',
        minimum: { amount: 174_000, status: 'estimated' },
        label: { name: 'Bonus', last4: '2387' },
      }),
      'Bonus •••• 2387 Dönem borcu · asgari ₺1.740 (yaklaşık) ₺8.700 (yaklaşık) Yarın, Uygulamanın tahmini; ekstre gelince kesinleşir, ayrıntı',
      'Yarın',
    ],
    [
      'an overdue row without an amount',
      dayRow('a', { name: 'Su', amount: null, status: 'overdue', date: '2026-11-09' }),
      'Su Düzenli ödeme Tutar eksik gecikti, Bu ödemenin tutarını gir; şu an toplama dahil değil, ayrıntı',
      'gecikti',
    ],
    [
      'a row reflected on a card',
      dayRow('yansir|T|3', { name: 'Telefon', item_ref: null, reflectedOn: 'Şahsi Kart', amountStatus: 'unverified' }),
      'Telefon Karta yansır · Şahsi Kart ₺1.000 (yaklaşık) , Son bilinen tutar; yeni dönem girilmedi, tutar değişmiş olabilir, ayrıntı',
      '',
    ],
  ])('names %s by what it shows, then what only a screen reader says', async (_, s, label, pill) => {
    const row = await drawRow(s);
    expect(spokenText(row.querySelector('.tk-row-main')!)).toBe(label);
    expect(row.querySelector('.tk-row-main > :nth-child(4)')!.textContent).toBe(pill);
  });

  it.each([
    ['card', 'Uygulamanın tahmini; ekstre gelince kesinleşir'],
    ['recurring', 'Son faturaların ortalaması; fatura gelince kesinleşir'],
    ['personal_debt', 'Bugünkü kurla TL karşılığı; ödeme gününün kuruyla değişir'],
    ['overdraft', 'Uygulamanın tahmini; banka faizi tahsil edince kesinleşir'],
    ['cheque', 'Uygulamanın tahmini'],
  ])('says what makes an estimated %s amount certain', async (kind, tooltip) => {
    const row = await drawRow(dayRow('a', { kind, amountStatus: 'estimated', status: 'estimated' }));
    expect(row.querySelector('.tk-amt')!.getAttribute('title')).toBe(tooltip);
  });

  it.each([
    ['one visible profile (the other archived)', { ...twoOwners, owners: [twoOwners.owners![0]!, { ...twoOwners.owners![1]!, archived: true }] }, []],
    ['two visible profiles', twoOwners, ['İş']],
  ])('draws owner dots with %s', async (_, portfolio, titles) => {
    const row = await drawRow(dayRow('a'), { portfolio });
    expect([...row.querySelectorAll('.tk-sahip')].map((dot) => dot.getAttribute('title'))).toEqual(titles);
  });
});

describe('CalendarDay', () => {
  it('notes a moved due date once, however many rows share it', async () => {
    const moved = { date: '2026-11-16', shiftedFrom: '2026-11-15' };
    rendered = await renderCalendarPart(
      <CalendarDay g={dayOf([dayRow('a', moved), dayRow('b', moved), dayRow('c', { date: '2026-11-16' })])} level={3} />,
    );
    const day = rendered.root.querySelector('.tk-day')!;
    expect(day.querySelector('h3')!.textContent).toBe('16 Kasım Pazartesi');
    expect([...day.querySelectorAll('.tk-shift')].map((p) => p.textContent)).toEqual(["15 Kasım Pazar · vade 16 Kasım'a kaydı"]);
  });
});

describe('CalendarList', () => {
  const cut = { key: 'kesim|K|2026-11', ref: 'K', name: 'Bonus', last4: '2387', date: '2026-11-12', gradient: 'var(--sir-nar)' };
  const none = { overdue: [], days: [] };

  it.each([
    ['the filter\'s empty text', undefined, 'kesimler', 'Önümüzdeki 60 günde hesap kesimi yok'],
    ['the text it is given instead', '14 Kasım Cumartesi itibarıyla 15 günde kayıt yok', 'tumu', '14 Kasım Cumartesi itibarıyla 15 günde kayıt yok'],
  ] as const)('says so when empty, with %s', async (_, bos, suz, text) => {
    rendered = await renderCalendarPart(<CalendarList l={none} kesim={new Map()} tatil={new Map()} suz={suz} {...(bos ? { bos } : {})} />);
    expect(rendered.root.querySelector('.tk-empty')!.textContent).toBe(text);
  });

  it('lists the overdue rows first, then the days with rows or cuts, a holiday alone adding no day', async () => {
    rendered = await renderCalendarPart(
      <CalendarList
        l={{ overdue: [dayRow('o', { status: 'overdue', date: '2026-11-09' })], days: [dayOf([dayRow('a', { date: '2026-11-20' })])] }}
        kesim={new Map([['2026-11-12', [cut]]])}
        tatil={new Map([
          ['2026-11-20', { date: '2026-11-20', name: 'Bayram', half_day: false }],
          ['2026-11-25', { date: '2026-11-25', name: 'Başka bayram', half_day: false }],
        ])}
        suz="tumu"
      />,
    );
    const root = rendered.root;
    expect(root.querySelector('.tk-day.overdue h3')!.textContent).toBe('Gecikenler');
    expect([...root.querySelectorAll('.tk-list-gun h3')].map((h) => h.textContent)).toEqual(['12 Kasım Perşembe', '20 Kasım Cuma']);
    expect([...root.querySelectorAll('.tk-tatil-not')].map((p) => p.textContent)).toEqual(['Bayram']);
    const cutRow = root.querySelector<HTMLButtonElement>('.tk-kesimler .tk-kesim-satir')!;
    expect(cutRow.textContent).toBe('Bonus•••• 2387Hesap kesimi · bu günden sonraki harcamalar bir sonraki ekstrede');
    await act(async () => cutRow.click());
    expect(rendered.navigation().katman).toEqual({ type: 'detail', ref: 'K' });
  });

  it('draws a long list in steps, the overdue rows before any day, a large day whole, each step once the focus reaches the last drawn rows', async () => {
    // An observer that never reports the end as near: only the focus draws more.
    vi.stubGlobal('IntersectionObserver', class {
      observe() {}
      disconnect() {}
    });
    try {
      const overdue = Array.from({ length: 70 }, (_, k) => dayRow(`o${k}`, { status: 'overdue', date: '2026-11-09' }));
      // A day of 70 payments, more than a step holds, then nine of one each.
      const date = (k: number) => `2026-11-${String(15 + k)}`;
      const days = [
        dayOf(Array.from({ length: 70 }, (_, k) => dayRow(`b${k}`, { date: date(0) }))),
        ...Array.from({ length: 9 }, (_, k) => dayOf([dayRow(`d${k}`, { date: date(k + 1) })])),
      ];
      rendered = await renderCalendarPart(<CalendarList l={{ overdue, days }} kesim={new Map()} tatil={new Map()} suz="tumu" />);
      const root = rendered.root;
      const drawn = () => [
        root.querySelectorAll('.tk-day.overdue .tk-row').length,
        root.querySelectorAll('.tk-list-gun').length,
        root.querySelectorAll('.tk-list-gun .tk-row').length,
      ];
      const focusLastRow = () => act(() => [...root.querySelectorAll<HTMLButtonElement>('.tk-row-main')].at(-1)!.focus());
      expect(drawn()).toEqual([FIRST_STEP, 0, 0]);
      await focusLastRow();
      expect(drawn()).toEqual([70, 1, 70]);
      await focusLastRow();
      expect(drawn()).toEqual([70, 10, 79]);
      expect(document.activeElement?.closest('.tk-list-gun')).toBe(root.querySelector('.tk-list-gun'));
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

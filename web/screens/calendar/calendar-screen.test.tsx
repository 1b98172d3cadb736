// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import type { Portfolio } from '../../engine';
import { useAppNavigation } from '../../state/app-context';
import { renderCalendarPart } from '../../test-support/calendar-fixtures';
import type { RenderedApp } from '../../test-support/render-in-app';
import { obligation } from '../../test-support/view-fixtures';
import { CalendarScreen } from './calendar-screen';

// Today is Saturday 14 November 2026 (the demo store's day).
let rendered: RenderedApp;
afterEach(() => rendered.unmount());

/** The Calendar as the shell draws it: only while its tab is the current one. */
function OnItsTab() {
  return useAppNavigation().sekme === 'takvim' ? <CalendarScreen /> : null;
}

async function open(portfolio?: Portfolio) {
  rendered = await renderCalendarPart(<CalendarScreen />, portfolio ? { portfolio } : {});
  return rendered.root;
}

const q = (selector: string) => rendered.root.querySelector<HTMLElement>(selector);
const all = (selector: string) => [...rendered.root.querySelectorAll<HTMLElement>(selector)];
const text = (selector: string) => q(selector)?.textContent ?? null;
const chosen = () => all('.tk-cell[aria-pressed="true"]').map((c) => c.dataset.date);
const agendaLine = () => text('.tk-ajanda-bas p');
const cell = (date: string) => q(`.tk-cell[data-date="${date}"]`)!;

async function click(element: HTMLElement) {
  await act(async () => element.click());
}
async function button(name: string) {
  const found = all('button').find((b) => b.textContent === name || b.getAttribute('aria-label') === name);
  if (!found) throw new Error(`no button ${name}`);
  await click(found);
}
async function pressOn(target: EventTarget, type: 'keydown' | 'mousedown', init: KeyboardEventInit = {}) {
  await act(async () => {
    target.dispatchEvent(type === 'keydown' ? new KeyboardEvent(type, { bubbles: true, ...init }) : new MouseEvent(type, { bubbles: true }));
  });
}

// A bill due on the 20th of every month from November, and a cheque on 18 December.
const bills: Portfolio = {
  obligations: [
    obligation('R', { amount: 100_000, first_date: '2026-11-20' }),
    obligation('C', { kind: 'cheque', amount: 500_000, first_date: '2026-12-18', count: 1 }),
  ],
};

describe('CalendarScreen on opening', () => {
  it('chooses the next day with rows, starts the agenda there and keeps the pop-up closed', async () => {
    await open(bills);
    expect([text('.tk-baslik'), chosen(), q('.tk-pop')]).toEqual(['Kasım 2026', ['2026-11-20'], null]);
    expect(agendaLine()).toBe('20 Kasım Cuma itibarıyla 15 gün · başka güne tıklayınca oradan başlar');
  });

  it('starts the agenda today, with what is overdue, when today has no row', async () => {
    // October's bill was not paid; nothing falls due today.
    await open({ obligations: [obligation('R', { amount: 100_000, first_date: '2026-10-20' })] });
    expect(chosen()).toEqual(['2026-11-14']);
    expect(agendaLine()).toBe('14 Kasım Cumartesi itibarıyla 15 gün · başka güne tıklayınca oradan başlar');
    expect(all('.tk-ajanda .tk-day.overdue .tk-row').map((row) => row.querySelector('.tk-pill')!.textContent)).toEqual(['gecikti']);
  });

  it('chooses no day in a month without rows and starts the agenda on its 1st', async () => {
    await open({ obligations: [obligation('C', { kind: 'cheque', amount: 500_000, first_date: '2026-11-20', count: 1 })] });
    await button('Sonraki ay');
    expect([text('.tk-baslik'), chosen()]).toEqual(['Aralık 2026', []]);
    expect(agendaLine()).toBe('1 Aralık Salı itibarıyla 15 gün · başka güne tıklayınca oradan başlar');
    expect(text('.tk-ajanda .tk-empty')).toBe('1 Aralık Salı itibarıyla 15 günde kayıt yok');
    await button('Bugün');
    expect([text('.tk-baslik'), chosen(), all('.tk-today').length]).toEqual(['Kasım 2026', ['2026-11-20'], 0]);
  });

  it('lists the rows without a date of the month view', async () => {
    await open({ obligations: [obligation('U', { amount: 30_000 })] });
    expect(q('.tk-undated')!.getAttribute('aria-label')).toBe('Tarihi belli olmayan');
    expect(all('.tk-undated .tk-row').length).toBe(1);
    await button('Liste');
    expect(q('.tk-undated')).toBeNull();
  });
});

describe('CalendarScreen day pop-up', () => {
  it('opens on a day, closes on the same day, and follows another', async () => {
    await open(bills);
    await click(cell('2026-11-20'));
    expect(q('.tk-pop')!.getAttribute('aria-label')).toBe('20 Kasım Cuma ayrıntısı');
    expect(all('.tk-pop .tk-row').length).toBe(1);
    await click(cell('2026-11-20'));
    expect(q('.tk-pop')).toBeNull();
    await click(cell('2026-11-25'));
    expect([chosen(), text('.tk-pop .tk-day-head p')]).toEqual([['2026-11-25'], 'Bu gün ödeme yok']);
    expect(agendaLine()).toMatch(/^25 Kasım Çarşamba itibarıyla/);
  });

  it.each([
    ['Escape', (pop: HTMLElement) => pressOn(pop, 'keydown', { key: 'Escape' })],
    ['a press outside', () => pressOn(q('.tk-head')!, 'mousedown')],
    ['its close button', (pop: HTMLElement) => click(pop.querySelector<HTMLElement>('.tk-pop-kapat')!)],
    ['a move to the next month', () => button('Sonraki ay')],
  ])('closes on %s', async (_, close) => {
    await open(bills);
    await click(cell('2026-11-20'));
    await pressOn(cell('2026-11-25'), 'mousedown');
    expect(q('.tk-pop')).not.toBeNull();
    await close(q('.tk-pop')!);
    expect(q('.tk-pop')).toBeNull();
  });

  it('notes a holiday and the statement cuts of the day', async () => {
    await open({ cards: [{ account: { source_id: 'K', limit: 1, terms: [{ statement_day: 29, due_rule: 'offset_days', due_value: 10, valid_from: null }], statements: [] } }] });
    await button('Önceki ay');
    await click(cell('2026-10-29'));
    expect(text('.tk-pop .tk-tatil-not')).toBe('Cumhuriyet Bayramı · resmî tatil, bankalar kapalı');
    expect(q('.tk-pop .tk-day-head p')).toBeNull();
    expect(q('.tk-pop [aria-label="Hesap kesimleri"] h3')!.textContent).toBe('Hesap kesimi');
    expect(cell('2026-10-29').querySelector('.okunur')!.textContent).toBe('29 Ekim Perşembe, Cumhuriyet Bayramı, 1 hesap kesimi');
    await click(cell('2026-10-28'));
    expect(text('.tk-pop .tk-tatil-not')).toBe("Cumhuriyet Bayramı arifesi (13.00'ten sonra) · yarım gün, bankalar öğleden sonra kapalı");
  });
});

describe('CalendarScreen views and filters', () => {
  it('"Kesimler" hides the payments and their legend but keeps cuts and holidays', async () => {
    await open();
    await button('Kesimler');
    expect([all('.tk-kalem').length, all('.tk-row').length, all('.tk-cell-amt').length]).toEqual([0, 0, 0]);
    expect(all('.tk-kesim').map((k) => k.closest('.tk-cell')!.getAttribute('data-date'))).toEqual(['2026-11-05', '2026-11-10', '2026-11-12']);
    expect(all('.tk-legend span').map((s) => s.textContent!.trim())).toEqual(['hesap kesimi', 'resmî tatil']);
    await button('Liste');
    expect(all('.tk-list-gun .tk-kesim-satir').length).toBeGreaterThan(0);
    expect(all('.tk-row').length).toBe(0);
  });

  it('never calls the current month heavy, and names a heavy month ahead with its total', async () => {
    await open();
    expect(q('.tk-heavy')).toBeNull();
    await button('Sonraki ay');
    expect(text('.tk-heavy')).toBe('Yoğun ay · ₺53.301 (yaklaşık)Normal bir ay ₺36.233');
  });

  it('moves the two weeks by fourteen days and chooses today or their first day', async () => {
    await open();
    await button('2 Hafta');
    expect([text('.tk-nav h2'), chosen(), all('.tk-today').length]).toEqual(['9 – 22 Kasım 2026', ['2026-11-14'], 0]);
    await click(cell('2026-11-20'));
    await button('Sonraki iki hafta');
    expect([text('.tk-nav h2'), chosen(), q('.tk-pop')]).toEqual(['23 Kasım – 6 Aralık 2026', ['2026-11-23'], null]);
    expect(agendaLine()).toMatch(/^23 Kasım Pazartesi itibarıyla/);
    await button('Bugün');
    expect([text('.tk-nav h2'), chosen()]).toEqual(['9 – 22 Kasım 2026', ['2026-11-14']]);
  });

  it('shows the next 60 days as a list without an agenda or a pop-up', async () => {
    await open(bills);
    await click(cell('2026-11-20'));
    await button('Liste');
    expect([text('.tk-bar > h2'), q('.tk-ajanda'), q('.tk-pop'), q('.tk-grid')]).toEqual(['Önümüzdeki 60 gün', null, null, null]);
    expect(all('.tk-list-gun h3').map((h) => h.textContent)).toEqual(['20 Kasım Cuma', '18 Aralık Cuma', '21 Aralık Pazartesi']);
    await button('Ay');
    expect(q('.tk-pop')!.getAttribute('aria-label')).toBe('20 Kasım Cuma ayrıntısı');
  });

  it('goes to the month chosen in the picker and gives the keyboard back to the title on Escape', async () => {
    await open();
    await button('Kasım 2026');
    expect(q('.tk-aysec')!.getAttribute('aria-label')).toBe('Ay seç');
    expect(document.activeElement?.textContent).toBe('Kas');
    await pressOn(document.activeElement!, 'keydown', { key: 'Escape' });
    expect([q('.tk-aysec'), document.activeElement]).toEqual([null, q('.tk-ay-baslik')]);
    await button('Kasım 2026');
    await button('Sonraki yıl');
    await button('Şub');
    expect([text('.tk-baslik'), q('.tk-aysec')]).toEqual(['Şubat 2027', null]);
  });
});

describe('CalendarScreen asked for a day', () => {
  it('shows the day when it opens with the request, and clears it', async () => {
    rendered = await renderCalendarPart(<OnItsTab />);
    await act(async () => rendered.navigation().takvimdeAc('2027-01-06'));
    expect([text('.tk-baslik'), chosen(), rendered.navigation().takvimGun]).toEqual(['Ocak 2027', ['2027-01-06'], null]);
    expect(q('.tk-pop')!.getAttribute('aria-label')).toBe('6 Ocak 2027 Çarşamba ayrıntısı');
    await button('2 Hafta');
    expect(text('.tk-nav h2')).toBe('4 – 17 Ocak 2027');
  });

  it('leaves the list for the month view when asked while open, and ignores a day that does not exist', async () => {
    rendered = await renderCalendarPart(<OnItsTab />);
    await act(async () => rendered.navigation().takvimdeAc('2026-11-20'));
    await button('Liste');
    await act(async () => rendered.navigation().takvimdeAc('2026-12-03'));
    expect([text('.tk-baslik'), chosen(), q('.tk-pop') !== null]).toEqual(['Aralık 2026', ['2026-12-03'], true]);
    await act(async () => rendered.navigation().takvimdeAc('2026-02-31'));
    expect([text('.tk-baslik'), chosen(), rendered.navigation().takvimGun]).toEqual(['Aralık 2026', ['2026-12-03'], null]);
  });
});

// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import type { CardEntry, Portfolio } from '../../engine';
import { createMemoryStore } from '../../storage/memory-store';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { card, stateOf } from '../../test-support/view-fixtures';
import { DueFinderPanel } from './due-finder-panel';
import { DueTimeline } from './due-timeline';
import { SpendWithCardPanel } from './spend-with-card-panel';

// The demo store's day: Saturday 14 November 2026.

let shown: RenderedApp | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

async function show(panel: preact.JSX.Element, portfolio: Portfolio) {
  const store = createMemoryStore();
  await store.save(stateOf(portfolio));
  shown = await renderInApp(panel, store);
  return shown.root;
}

async function typeAmount(root: HTMLElement, text: string) {
  const input = root.querySelector<HTMLInputElement>('input[inputmode="decimal"]')!;
  await act(async () => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
  return input;
}

/** A card cut on `day` with nothing owed on its October statement, due `wait` days after the cut. */
const cardDue = (id: string, day: number, wait = 10, extra: Partial<CardEntry['account']> = {}): CardEntry =>
  card(id, day, { [`2026-10-${String(day).padStart(2, '0')}`]: 0 }, {
    terms: [{ statement_day: day, due_rule: 'offset_days', due_value: wait, valid_from: null }],
    ...extra,
  });

const duePositions = (root: HTMLElement) => [...root.querySelectorAll<HTMLElement>('.vc-due')].map((mark) => mark.style.left);

describe('the due timeline', () => {
  it.each([
    [{ cut: 9, days: 36, max: 45 }, ['0px', '20%'], ['20%', '60%'], '80%'],
    [{ cut: 15, days: 60, max: 45 }, ['0px', '25%'], ['25%', '75%'], '100%'],
    [{ cut: 0, days: 0, max: 0 }, ['0px', '0%'], ['0%', '0%'], '0%'],
  ])('places %j on one scale', (props, wait, grace, due) => {
    const root = document.createElement('div');
    render(<DueTimeline {...props} />, root);
    const part = (name: string) => root.querySelector<HTMLElement>(name)!.style;
    expect([part('.vc-wait').left || '0px', part('.vc-wait').width]).toEqual(wait);
    expect([part('.vc-grace').left, part('.vc-grace').width]).toEqual(grace);
    expect(part('.vc-due').left).toBe(due);
    expect(root.firstElementChild!.getAttribute('aria-label')).toBe(`Kesime ${props.cut} gün, son ödemeye ${props.days} gün`);
  });
});

describe('Vade bul', () => {
  it('scales the bars to 45 days, or to the longest option beyond that', async () => {
    // Spending today: cut on the 20th, due 10 days later (30 Nov, 16 days);
    // cut on the 16th, due 36 days later (22 Dec, 38 days).
    let root = await show(<DueFinderPanel />, { cards: [cardDue('A', 20), cardDue('B', 16, 36)] });
    expect([...root.querySelectorAll('.hc-days b')].map((b) => b.textContent)).toEqual(['38', '16']);
    expect(duePositions(root).map((left) => Math.round(parseFloat(left)))).toEqual([84, 36]);
    shown!.unmount();
    // Cut on the 16th, due 58 days later: 13 January 2027, 60 days.
    root = await show(<DueFinderPanel />, { cards: [cardDue('A', 20), cardDue('C', 16, 58)] });
    expect([...root.querySelectorAll('.hc-days b')].map((b) => b.textContent)).toEqual(['60', '16']);
    expect(duePositions(root).map((left) => Math.round(parseFloat(left)))).toEqual([100, 27]);
  });

  it('shows what stays available after the spend only for an amount above zero, and marks an unreadable one', async () => {
    const root = await show(<DueFinderPanel />, { cards: [cardDue('A', 20)] });
    expect(root.querySelector('.hc-kul')!.textContent).toBe('Kullanılabilir ₺50.000 (yaklaşık)');
    await typeAmount(root, '0');
    expect(root.querySelector('.hc-kul')!.textContent).not.toContain(' → ');
    await typeAmount(root, '1.500');
    expect(root.querySelector('.hc-kul')!.textContent).toBe('Kullanılabilir ₺50.000 (yaklaşık) → ₺48.500 (yaklaşık)');
    const input = await typeAmount(root, '1.5.0');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(root.querySelector('.hc-kul')!.textContent).toBe('Kullanılabilir ₺50.000 (yaklaşık)');
  });

  it('lists the fourth option and later among the other cards, and the cards left out with their reasons', async () => {
    const cards = [cardDue('A', 20), cardDue('B', 18), cardDue('C', 16), cardDue('D', 15), cardDue('E', 15, 10, { limit: null })];
    const root = await show(<DueFinderPanel />, { cards });
    expect([...root.querySelectorAll('.hc-sira')].map((s) => s.textContent)).toEqual(['En uzun vade', '2. seçenek', '3. seçenek']);
    expect([...root.querySelectorAll('.hc-d')].map((d) => d.textContent)).toEqual(['11 gün']);
    expect([...root.querySelectorAll('.hc-out li')].map((li) => li.textContent)).toEqual(['Elimit eksik']);
  });
});

describe('the empty texts of both panels', () => {
  const oneFullCard: Portfolio = { cards: [card('A', 20, { '2026-10-20': 4_999_000 })] };
  it.each([
    ['no card at all', {}, '', 'Bu süzgeçte kart yok.', 'Kartlara limit ve kesim günü ekle'],
    ['no card that can take the amount', oneFullCard, '500', 'Bu tutar için limiti yeten kart yok.', 'Bu tutara limiti yeten kart yok'],
    ['no card that can be ranked', { cards: [card('A', 20)] }, '', 'Bu tutar için limiti yeten kart yok.', 'Uygun kart yok'],
  ])('with %s', async (_, portfolio: Portfolio, amount, full, today) => {
    let root = await show(<DueFinderPanel />, portfolio);
    await typeAmount(root, amount);
    expect(root.querySelector('.hc-empty')!.textContent).toBe(full);
    shown!.unmount();
    root = await show(<SpendWithCardPanel />, portfolio);
    await typeAmount(root, amount);
    expect(root.querySelector('.bh-sonuc .empty')!.textContent).toBe(today);
  });
});

describe('Hangi kartla harcamalı?', () => {
  it('lists four of six cards and sends the rest to Vade bul', async () => {
    const cards = [20, 19, 18, 17, 16, 15].map((day) => cardDue(`K${day}`, day));
    const root = await show(<SpendWithCardPanel />, { cards });
    expect(root.querySelectorAll('.bh-liste li')).toHaveLength(4);
    expect(root.querySelectorAll('.bh-liste .en-iyi')).toHaveLength(1);
    expect(root.querySelector('.bh-not')!.textContent).toBe("2 kart daha; tamamı Vade bul'da");
    expect(root.querySelector('.bh-sonuc')!.getAttribute('aria-live')).toBe('polite');
    // Cut on the 18th, due on Saturday the 28th, moved to Monday the 30th:
    // as late as the card cut on the 20th, and first by its id.
    await act(async () => root.querySelector<HTMLElement>('.en-iyi')!.click());
    expect(shown!.navigation().katman).toEqual({ type: 'detail', ref: 'K18' });
  });
});

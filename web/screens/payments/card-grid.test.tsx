// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CardRow } from '../../views/overview-rows';
import { allCardsText, cardButtonLabel, cardFootText, CardGrid, columnCount } from './card-grid';

describe('columnCount', () => {
  it.each([
    [700, 3],
    [236, 1],
    [200, 1],
    [0, 1],
    [455, 1],
    [456, 2],
    [1224, 5],
  ])('%i px hold %i cards', (width, columns) => {
    expect(columnCount(width)).toBe(columns);
  });
});

describe('allCardsText', () => {
  it.each([
    [5, 3, 'Tümü (5) ›'],
    [2, 2, 'Tümü ›'],
    [3, 3, 'Tümü ›'],
  ])('%i cards with %i shown read %s', (count, shown, text) => {
    expect(allCardsText(count, shown)).toBe(text);
  });
});

describe('cardFootText', () => {
  it.each([
    [{ overdue: true, due: '20 Kas', waiting: true }, 'Gecikti'],
    [{ overdue: true, due: null, waiting: true }, 'Gecikti'],
    [{ overdue: false, due: '20 Kas', waiting: true }, 'Son 20 Kas'],
    [{ overdue: false, due: null, waiting: true }, 'Ekstre bekleniyor'],
    [{ overdue: false, due: null, waiting: false }, 'Dönem borcu'],
  ])('%j reads %s', (card, text) => {
    expect(cardFootText(card)).toBe(text);
  });
});

describe('cardButtonLabel', () => {
  it.each([
    [{ bank_id: 'garanti', bank: 'Garanti BBVA' }, 'Bonus', 'Garanti · Bonus ayrıntısı'],
    [{ bank_id: 'garanti', bank: 'Garanti BBVA' }, 'Garanti', 'Garanti ayrıntısı'],
    [{ bank: 'Yerel Banka' }, 'Market kartı', 'Yerel Banka · Market kartı ayrıntısı'],
    [undefined, 'k-7', 'k-7 ayrıntısı'],
  ])('names %j %s as %s', (label, name, text) => {
    expect(cardButtonLabel({ label: label ? { name, ...label } : undefined, name })).toBe(text);
  });
});

describe('CardGrid', () => {
  const root = document.createElement('div');
  document.body.append(root);
  let width = 700;
  // Like the browser's: an observer reports the grid's size once it starts
  // observing, and again on each `resize()`.
  let observers: { resize: () => void; disconnected: boolean }[] = [];

  beforeEach(() => {
    width = 700;
    observers = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        entry: { resize: () => void; disconnected: boolean };
        constructor(callback: (entries: { contentRect: { width: number } }[]) => void) {
          this.entry = { resize: () => callback([{ contentRect: { width } }]), disconnected: false };
          observers.push(this.entry);
        }
        observe() {
          this.entry.resize();
        }
        disconnect() {
          this.entry.disconnected = true;
        }
      },
    );
  });

  afterEach(() => {
    render(null, root);
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  const row = (ref: string): CardRow => ({
    ref,
    name: `Kart ${ref}`,
    label: { name: `Kart ${ref}`, bank_id: 'akbank' },
    gradient: 'var(--sir-kobalt)',
    supplementary: false,
    amountTitle: 'Dönem borcu',
    amount: '₺1.000 (yaklaşık)',
    due: null,
    minimum: null,
    waiting: false,
    overdue: false,
    available: null,
    used: null,
    over: null,
    limitMissing: false,
    owner: 'Kişisel',
    inactive: false,
    unbilled: 0,
  });
  const cards = (n: number) => Array.from({ length: n }, (_, k) => row(String(k + 1)));
  const draw = (list: CardRow[], onOpen = () => {}) =>
    act(() => render(<CardGrid cards={list} onOpen={onOpen} onAll={() => {}} />, root));
  const shown = () => root.querySelectorAll('.od-kart').length;

  it('shows as many cards as the observed width holds, and follows a resize', async () => {
    await draw(cards(5));
    expect(shown()).toBe(3);
    expect(root.querySelector<HTMLElement>('.od-kart-izgara')!.style.getPropertyValue('--sutun')).toBe('3');
    expect(root.querySelector('.od-tumu')!.textContent).toBe('Tümü (5) ›');
    width = 236;
    await act(() => observers.at(-1)!.resize());
    expect(shown()).toBe(1);
  });

  it('keeps one observer across new card counts, and ends it with the grid', async () => {
    await draw(cards(2));
    expect(root.querySelector('.od-tumu')!.textContent).toBe('Tümü ›');
    width = 1224;
    await act(() => observers.at(-1)!.resize());
    await draw(cards(6));
    expect([observers.length, shown()]).toEqual([1, 5]);
    await act(() => render(null, root));
    expect(observers.at(-1)!.disconnected).toBe(true);
  });

  it('opens a card by its ref, and shows its amount without the estimate mark', async () => {
    const onOpen = vi.fn();
    await draw(cards(2), onOpen);
    const second = root.querySelectorAll<HTMLButtonElement>('.od-kart')[1]!;
    expect(second.getAttribute('title')).toBe('Akbank · Kart 2 ayrıntısı');
    expect(second.querySelector('.od-kart-alt b')!.textContent).toBe('₺1.000');
    second.click();
    expect(onOpen).toHaveBeenCalledWith('2');
  });
});

// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Portfolio } from '../../engine';
import { createMemoryStore } from '../../storage/memory-store';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { card, stateOf } from '../../test-support/view-fixtures';
import { ForYouPanel } from './for-you-panel';

// The demo store's day: Saturday 14 November 2026. A card without a limit
// and without its November statement (cut on the 6th, due on Monday the 16th) asks two questions.

const noLimit = (id: string) => card(id, 6, {}, { limit: null });

let shown: RenderedApp | null = null;

async function showPanel(portfolio: Portfolio) {
  const store = createMemoryStore();
  await store.save(stateOf(portfolio));
  shown = await renderInApp(<ForYouPanel />, store);
  return shown.root;
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  shown?.unmount();
  shown = null;
  vi.restoreAllMocks();
});

const titles = (root: HTMLElement) => [...root.querySelectorAll('.si-liste b')].map((b) => b.textContent);

async function press(root: HTMLElement, title: string, button: string) {
  const item = [...root.querySelectorAll('.si-liste li')].find((li) => li.querySelector('b')!.textContent === title)!;
  await act(async () => item.querySelector<HTMLElement>(button)!.click());
}

describe('Senin için', () => {
  it('reads "Her şey yolunda" with nothing to suggest', async () => {
    const root = await showPanel({});
    expect(root.querySelector('.yolunda h2')!.textContent).toBe('Her şey yolunda');
    expect(root.querySelector('.yolunda p')!.textContent).toBe('Cevap bekleyen soru ya da uyarı yok.');
  });

  it('shows a key snoozed yesterday, never a closed one, and counts what is left', async () => {
    localStorage.setItem('pelko.oneri.sonra', JSON.stringify({ gun: '2026-11-13', k: ['ekstre:K'] }));
    localStorage.setItem('pelko.oneri.kapali', JSON.stringify(['limitsiz:K']));
    const root = await showPanel({ cards: [noLimit('K')] });
    expect(titles(root)).toEqual(['K: yeni ekstre geldi mi?']);
    expect(root.querySelector('.dk-sayi')!.textContent).toBe('1');
  });

  it('puts a question off until tomorrow with "Sonra", remembered for today only', async () => {
    localStorage.setItem('pelko.oneri.sonra', JSON.stringify({ gun: '2026-11-13', k: ['limitsiz:K'] }));
    let root = await showPanel({ cards: [noLimit('K')] });
    expect(titles(root)).toEqual(['K: yeni ekstre geldi mi?', 'K limitini ekler misin?']);
    await press(root, 'K limitini ekler misin?', '.si-sonra');
    expect(titles(root)).toEqual(['K: yeni ekstre geldi mi?']);
    // Yesterday's snooze is gone: the new one starts a fresh list.
    expect(JSON.parse(localStorage.getItem('pelko.oneri.sonra')!)).toEqual({ gun: '2026-11-14', k: ['limitsiz:K'] });
    shown!.unmount();
    root = await showPanel({ cards: [noLimit('K')] });
    expect(titles(root)).toEqual(['K: yeni ekstre geldi mi?']);
  });

  it('closes a tip for good with "Kapat", adding to the closed list', async () => {
    localStorage.setItem('pelko.oneri.kapali', JSON.stringify(['eski']));
    // A card that can be spent with gives the tip of the longest wait.
    const root = await showPanel({ cards: [card('A', 20, { '2026-10-20': 0 })] });
    const tip = 'Bugün harcayacaksan: A';
    const button = [...root.querySelectorAll('.si-liste li')].find((li) => li.querySelector('b')!.textContent === tip)!.querySelector('.si-sonra')!;
    expect([button.textContent, button.getAttribute('title')]).toEqual(['Kapat', 'Bir daha gösterme']);
    await press(root, tip, '.si-sonra');
    expect(titles(root)).not.toContain(tip);
    expect(JSON.parse(localStorage.getItem('pelko.oneri.kapali')!)).toEqual(['eski', 'vade']);
  });

  it('takes unreadable stored values for none, and hides a dismissed suggestion even when storage cannot be written', async () => {
    localStorage.setItem('pelko.oneri.sonra', '{oops');
    localStorage.setItem('pelko.oneri.kapali', '{"k": 1}');
    const root = await showPanel({ cards: [noLimit('K')] });
    expect(titles(root)).toHaveLength(2);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    await press(root, 'K limitini ekler misin?', '.si-sonra');
    expect(titles(root)).toEqual(['K: yeni ekstre geldi mi?']);
  });

  it('shows four suggestions, and the rest behind "Tümünü gör"', async () => {
    let root = await showPanel({ cards: [noLimit('K'), noLimit('L')] });
    expect(titles(root)).toHaveLength(4);
    expect(root.querySelector('.si-hepsi')).toBeNull();
    shown!.unmount();
    // Three cards falling due on one day add a tip of their own.
    root = await showPanel({ cards: [noLimit('K'), noLimit('L'), noLimit('M')] });
    expect(titles(root)).toHaveLength(4);
    const all = root.querySelector<HTMLElement>('.si-hepsi')!;
    expect(all.textContent).toBe('Tümünü gör (7)');
    await act(async () => all.click());
    expect(titles(root)).toHaveLength(7);
    expect(all.textContent).toBe('Daha az');
  });

  it.each([
    ['K: yeni ekstre geldi mi?', { type: 'statement', ref: 'K' }],
    ['K limitini ekler misin?', { type: 'edit-card', ref: 'K' }],
  ])('runs the action of "%s"', async (title, layer) => {
    const root = await showPanel({ cards: [noLimit('K')] });
    await press(root, title, '.si-ana');
    expect(shown!.navigation().katman).toEqual(layer);
  });
});

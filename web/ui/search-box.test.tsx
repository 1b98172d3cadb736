// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInApp, type RenderedApp } from '../test-support/render-in-app';
import { SearchBox } from './search-box';

let rendered: RenderedApp;
let root: HTMLElement;

beforeEach(async () => {
  rendered = await renderInApp(<SearchBox />);
  root = rendered.root;
});

afterEach(() => rendered.unmount());

const field = () => root.querySelector<HTMLInputElement>('.arama input')!;
const list = () => root.querySelector('.arama-sonuc');
const rowTitles = () => [...root.querySelectorAll('.arama-satir b')].map((b) => b.textContent);
const selectedTitle = () => root.querySelector('.arama-satir.secili b')?.textContent;

async function press(target: EventTarget, key: string, mods: KeyboardEventInit = {}) {
  await act(async () => {
    target.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...mods }));
  });
}

async function type(text: string) {
  await act(async () => {
    field().value = text;
    field().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('SearchBox', () => {
  it('is focused by Ctrl+K from anywhere, not with Shift or Alt held', async () => {
    await press(window, 'k', { ctrlKey: true, shiftKey: true });
    await press(window, 'K', { ctrlKey: true, altKey: true });
    expect(document.activeElement).not.toBe(field());
    await press(window, 'K', { ctrlKey: true });
    expect(document.activeElement).toBe(field());
    expect(field().getAttribute('placeholder')).toBe('Kart, kredi, ödeme ara…');
    expect(root.querySelector('.arama kbd')?.textContent).toBe('Ctrl K');
  });

  it('says when nothing is found, once the whole index is searched', async () => {
    await type('  zzqx ');
    await vi.waitFor(() => expect(root.querySelector('.arama-bos')?.textContent).toBe('“zzqx” için sonuç yok'));
  });

  it('moves the selection with the arrows within the rows and opens the chosen item', async () => {
    await type('taksit');
    const titles = rowTitles();
    expect(titles.length).toBeGreaterThan(1);
    expect(selectedTitle()).toBe(titles[0]);
    await press(field(), 'ArrowUp');
    expect(selectedTitle()).toBe(titles[0]);
    for (let i = 0; i < titles.length + 2; i++) await press(field(), 'ArrowDown');
    expect(selectedTitle()).toBe(titles.at(-1));

    await press(field(), 'Enter');
    expect(rendered.navigation().katman).toMatchObject({ type: 'detail' });
    expect(field().value).toBe('');
    expect(list()).toBeNull();
  });

  it('clears the text on Escape, then closes the list', async () => {
    await act(async () => field().focus());
    await type('kira');
    expect(rowTitles()).toContain('Kira');
    await press(field(), 'Escape');
    expect(field().value).toBe('');
    await press(field(), 'Escape');
    expect(document.activeElement).not.toBe(field());
  });

  it('closes on a pointer press outside and opens a row on a click', async () => {
    await type('kira');
    await act(async () => {
      document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    });
    expect(list()).toBeNull();
    await act(async () => field().focus());
    await act(async () => root.querySelector<HTMLElement>('.arama-satir')!.click());
    expect(rendered.navigation().katman?.type).toBe('detail');
  });
  it('shows the transactions as their own group, and finds what a change brings while it is open', async () => {
    await type('elektrik');
    // The items' groups at once, the transactions' group when they are indexed.
    const groups = () => [...root.querySelectorAll('.arama-sonuc [role="group"]')].map((g) => g.getAttribute('aria-label'));
    expect(groups()[0]).toBe('Düzenli ödemeler');
    await vi.waitFor(() => expect(groups()).toEqual(['Düzenli ödemeler', 'Hareketler']));
    expect(rowTitles()).toContain('Elektrik: Ödeme');
    const ref = [...rendered.state().aktif.labels].find(([, label]) => label.name === 'Elektrik')![0];
    await act(async () => {
      await rendered.actions().update((state) => ({
        ...state,
        labels: new Map(state.labels).set(ref, { ...state.labels.get(ref)!, name: 'Elektrik faturası' }),
      }));
    });
    await vi.waitFor(() => expect(rowTitles()).toEqual(expect.arrayContaining(['Elektrik faturası', 'Elektrik faturası: Ödeme'])));
    expect(rowTitles()).not.toContain('Elektrik');
  });
});

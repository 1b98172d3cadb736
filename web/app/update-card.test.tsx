// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { UpdaterState } from '../storage/updater';
import { UpdateCard } from './update-card';

// The card only draws the updater's state: a hand-driven stand-in replaces the flow.
const updater = vi.hoisted(() => {
  let current: UpdaterState = { kind: 'bos' };
  const listeners = new Set<(state: UpdaterState) => void>();
  return {
    get: () => current,
    set(next: UpdaterState) {
      current = next;
      for (const listener of [...listeners]) listener(next);
    },
    listeners,
  };
});

vi.mock('../storage/updater', async () => {
  const { useEffect, useState } = await import('preact/hooks');
  return {
    useUpdater() {
      const [state, setState] = useState(updater.get());
      useEffect(() => {
        updater.listeners.add(setState);
        return () => void updater.listeners.delete(setState);
      }, []);
      return state;
    },
    startUpdateChecks: () => {},
    installUpdate: async () => {},
  };
});
const setUpdaterState = (state: UpdaterState) => updater.set(state);

let root: HTMLElement;

beforeEach(async () => {
  setUpdaterState({ kind: 'bos' });
  root = document.createElement('div');
  document.body.append(root);
  await act(async () => render(<UpdateCard />, root));
});

afterEach(() => {
  render(null, root);
  root.remove();
});

async function become(state: UpdaterState) {
  await act(async () => setUpdaterState(state));
}

const card = () => root.querySelector('.gu-kart[role=status][aria-live=polite]');
const texts = () => [root.querySelector('.gu-metin b')?.textContent, root.querySelector('.gu-metin small')?.textContent];
const buttons = () => [...root.querySelectorAll('.gu-dugmeler button')].map((b) => b.textContent);
const bar = () => root.querySelector<HTMLElement>('.gu-cubuk i')?.style.width ?? null;

describe('UpdateCard', () => {
  it.each<[string, UpdaterState]>([
    ['before any check', { kind: 'bos' }],
    ['while checking', { kind: 'bakiliyor' }],
    ['when up to date', { kind: 'guncel', checkedAt: 1_700_000_000_000 }],
    ['after a failed check, which has no version', { kind: 'hata', message: 'Güncelleme denetlenemedi: ağ yok' }],
  ])('stays hidden %s', async (_name, state) => {
    await become(state);
    expect(card()).toBeNull();
  });

  it.each<[string, UpdaterState, (string | undefined)[], string[], string | null]>([
    ['an offered update', { kind: 'var', version: '1.2.3' }, ['Pelko 1.2.3 hazır', 'Güncelleme birkaç saniye sürer; verilerin yerinde kalır.'], ['Sonra', 'Güncelle'], null],
    ['a download of unknown size', { kind: 'iniyor', version: '1.2.3', percent: null }, ['Pelko 1.2.3 hazır', 'İndiriliyor…'], [], null],
    ['a download at 40 %', { kind: 'iniyor', version: '1.2.3', percent: 40 }, ['Pelko 1.2.3 hazır', 'İndiriliyor · %40'], [], '40%'],
    ['the installation', { kind: 'kuruluyor', version: '1.2.3' }, ['Pelko 1.2.3 hazır', 'Kuruluyor; uygulama yeniden açılacak…'], [], null],
    ['a failed installation', { kind: 'hata', version: '1.2.3', message: 'Güncelleme kurulamadı: imza geçersiz' }, ['Pelko 1.2.3 hazır', 'Güncelleme kurulamadı: imza geçersiz'], ['Sonra', 'Yeniden dene'], null],
  ])('shows %s', async (_name, state, expectedTexts, expectedButtons, width) => {
    await become(state);
    expect(card()).not.toBeNull();
    expect(texts()).toEqual(expectedTexts);
    expect(buttons()).toEqual(expectedButtons);
    expect(bar()).toBe(width);
  });

  it('keeps a version put off with "Sonra" hidden, and shows a newer one', async () => {
    await become({ kind: 'var', version: '1.2.3' });
    await act(async () => root.querySelector<HTMLButtonElement>('.gu-dugmeler .btn-plain')!.click());
    expect(card()).toBeNull();
    await become({ kind: 'bakiliyor' });
    await become({ kind: 'var', version: '1.2.3' });
    expect(card()).toBeNull();
    await become({ kind: 'var', version: '1.2.4' });
    expect(texts()[0]).toBe('Pelko 1.2.4 hazır');
  });
});

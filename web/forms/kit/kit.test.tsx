// @vitest-environment happy-dom
import { render } from 'preact';
import { useState } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { samplePortfolio } from '../../state/sample-data';
import type { AppState } from '../../state/store';
import { createMemoryStore } from '../../storage/memory-store';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { SyncProvided } from '../../test-support/sync-provided';
import { syncOff } from '../../test-support/sync-off';
import { bankChips, BankPicker } from './bank-picker';
import { DayStepper } from './fields';
import { ProfilePicker } from './profile-picker';

let root: HTMLElement;
let drawn = false;
afterEach(() => {
  if (!drawn) return;
  render(null, root);
  root.remove();
  drawn = false;
});

function draw(node: preact.ComponentChild): void {
  root = document.createElement('div');
  document.body.append(root);
  drawn = true;
  act(() => render(node, root));
}

const press = (selector: string) => act(() => root.querySelector<HTMLButtonElement>(selector)!.click());

function Stepper({ start }: { start: string }) {
  const [value, setValue] = useState(start);
  return <DayStepper k="day" value={value} onChange={setValue} />;
}

describe('DayStepper', () => {
  it.each([
    ['', '[aria-label="Bir gün sonra"]', '1'],
    ['45', '[aria-label="Bir gün önce"]', '31'],
    ['7', '[aria-label="Bir gün sonra"]', '8'],
    ['30', '[aria-label="Bir gün sonra"]', '31'],
  ])('from "%s" a press on %s gives %s', (start, button, result) => {
    draw(<Stepper start={start} />);
    press(button);
    expect(root.querySelector('input')!.value).toBe(result);
  });

  it('is disabled at the ends and keeps only the first two digits typed', () => {
    draw(<Stepper start="" />);
    const [minus, plus] = root.querySelectorAll('button');
    expect([minus!.disabled, plus!.disabled]).toEqual([true, false]);
    const input = root.querySelector('input')!;
    act(() => {
      input.value = 'a3x95';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(input.value).toBe('39');
    expect([minus!.disabled, plus!.disabled]).toEqual([false, true]);
  });
});

function Picker({ optional, start }: { optional?: boolean; start: string }) {
  const [value, setValue] = useState(start);
  return (
    <>
      <BankPicker k="bank" value={value} onChange={setValue} optional={optional} />
      <output>{value}</output>
    </>
  );
}

describe('BankPicker', () => {
  it('puts a chosen bank from outside the popular ones first, keeping eight chips', () => {
    expect(bankChips('enpara').map((b) => b.id)).toEqual(['enpara', 'ziraat', 'isbank', 'garanti', 'akbank', 'yapikredi', 'qnb', 'halkbank']);
    expect(bankChips('qnb').map((b) => b.id)).toEqual(['ziraat', 'isbank', 'garanti', 'akbank', 'yapikredi', 'qnb', 'halkbank', 'vakifbank']);
  });

  it.each([
    [true, ''],
    [false, 'garanti'],
  ])('optional %s: pressing the chosen chip leaves "%s"', (optional, left) => {
    draw(<Picker optional={optional} start="garanti" />);
    press('.ek-bank.on');
    expect(root.querySelector('output')!.textContent).toBe(left);
  });

  it('is a group named by its legend, one Tab stop on the chosen chip, and moved through by the arrow keys', () => {
    draw(<Picker start="akbank" />);
    const group = root.querySelector('.ek-banks')!;
    expect(root.querySelector(`#${group.getAttribute('aria-labelledby')}`)!.textContent).toBe('Banka');
    const chips = () => [...root.querySelectorAll<HTMLButtonElement>('.ek-bank')];
    const stops = () => chips().filter((chip) => chip.tabIndex === 0).map((chip) => chip.textContent);
    expect(stops()).toEqual(['Akbank']);
    const key = (key: string) => act(() => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
    act(() => chips().find((chip) => chip.classList.contains('on'))!.focus());
    const focused = () => document.activeElement!.textContent;
    key('ArrowRight');
    expect([focused(), stops()]).toEqual(['Yapı Kredi', ['Yapı Kredi']]);
    key('End');
    key('ArrowRight');
    expect(focused()).toBe(chips()[0]!.textContent);
    key('ArrowLeft');
    key('Home');
    expect([focused(), stops()]).toEqual([chips()[0]!.textContent, [chips()[0]!.textContent]]);
    // Enter or a click chooses; the stop stays on the choice.
    act(() => (document.activeElement as HTMLButtonElement).click());
    expect([root.querySelector('output')!.textContent, stops()]).toEqual(['ziraat', [chips()[0]!.textContent]]);
  });

  it('searches the catalog and picks from the list, closing the search', () => {
    draw(<Picker start="" />);
    press('.ek-bank-all');
    const search = root.querySelector<HTMLInputElement>('.ek-bank-search input')!;
    expect([search.placeholder, document.activeElement === search]).toEqual(['31 banka içinde ara', true]);
    act(() => {
      search.value = 'yok yok';
      search.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(root.querySelector('.ek-empty')!.textContent).toBe('Bu adla banka yok');
    act(() => {
      search.value = 'katılım';
      search.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect([...root.querySelectorAll('.ek-bank-search li button')].map((b) => b.textContent)).toEqual([
      'Ziraat Katılım',
      'Vakıf Katılım',
      'Emlak Katılım',
      'Dünya Katılım',
    ]);
    press('.ek-bank-search li button');
    expect([root.querySelector('output')!.textContent, root.querySelector('.ek-bank-search')]).toEqual(['ziraatkatilim', null]);
    expect(root.querySelector('#ek-bank')!.textContent).toContain('Z. Katılım');
  });
});

describe('ProfilePicker', () => {
  let app: RenderedApp;
  afterEach(() => app.unmount());

  async function drawPicker(state: AppState, value: string, yazilabilir: (id: string) => boolean) {
    const store = createMemoryStore();
    await store.save(state);
    app = await renderInApp(
      <SyncProvided value={{ ...syncOff, yazilabilir }}>
        <ProfilePicker value={value} onChange={() => {}} />
      </SyncProvided>,
      store,
    );
    return [...app.root.querySelectorAll('option')].map((o) => o.textContent);
  }

  it('offers the writable profiles and the current one', async () => {
    const state = { portfolio: samplePortfolio(), labels: new Map() };
    expect(await drawPicker(state, 'mavi-cini', (id) => id !== 'mavi-cini')).toEqual(['Kişisel', 'Mavi Çini Atölyesi']);
    app.unmount();
    expect(await drawPicker(state, 'kisisel', (id) => id !== 'mavi-cini')).toEqual(['Kişisel']);
  });

  it('offers "Kişisel" alone without any profile rows', async () => {
    expect(await drawPicker({ portfolio: { ...samplePortfolio(), owners: [] }, labels: new Map() }, 'kisisel', () => true)).toEqual(['Kişisel']);
  });
});

// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Portfolio } from '../../engine';
import { ImportLayer } from '../../import/import-layer';
import type { AppState } from '../../state/store';
import { useAppNavigation } from '../../state/app-context';
import type { Layer } from '../../state/layer';
import { localKeys } from '../../storage/local-keys';
import { readSetupProgress } from '../../storage/setup-progress';
import { openForm, type FormDriver } from '../../test-support/form-driver';
import { renderWithState, type RenderedApp } from '../../test-support/render-in-app';
import { testCard, testObligation } from '../../test-support/test-fixtures';
import { card, stateOf } from '../../test-support/view-fixtures';
import { WizardAutoOpener } from './wizard-auto-opener';
import { WizardLayer } from './wizard-layer';

let view: FormDriver | RenderedApp | null = null;
beforeEach(() => localStorage.clear());
afterEach(() => {
  view?.unmount();
  view = null;
});

const q = <E extends Element = HTMLElement>(selector: string) => document.querySelector<E>(selector);
const all = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
const texts = (selector: string) => all(selector).map((e) => e.textContent ?? '');
const byLabel = <E extends HTMLElement>(label: string) => {
  const found = q<E>(`[aria-label="${label}"]`);
  if (!found) throw new Error(`no ${label}`);
  return found;
};
const button = (text: string) => {
  const found = all('button').find((b) => b.textContent === text);
  if (!found) throw new Error(`no button ${text}`);
  return found;
};
/** Runs `event` and lets what it starts (a step's save before it is left) settle. */
const andSettle = (event: () => void) =>
  act(async () => {
    event();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
const press = (el: HTMLElement) => andSettle(() => el.click());
async function fill(label: string, value: string) {
  const el = byLabel<HTMLInputElement | HTMLSelectElement>(label);
  await act(async () => {
    el.value = value;
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}
const key = (k: string) => andSettle(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: k })));
const shownStep = () => q('.sh-ilerleme')?.textContent;

async function openWizard(state?: AppState, layer: Layer = { type: 'sihirbaz' }) {
  const driver = await openForm(
    layer,
    <>
      <ImportLayer />
      <WizardLayer />
    </>,
    state,
  );
  view = driver;
  return driver;
}

const twoOwners: Portfolio = {
  owners: [
    { id: 'ev', name: 'Ev', color: '#19b5a8' },
    { id: 'is', name: 'İş', color: '#4c7dff' },
  ],
};

describe('the wizard navigation', () => {
  it.each<[string, string | null, string]>([
    ['a step past the last', '{"adim":9}', '6 / 6'],
    ['an unreadable step', '{"adim":"x"}', '1 / 6'],
    ['no progress', null, '1 / 6'],
    ['the step left at', '{"adim":3,"bitti":false}', '4 / 6'],
  ])('%s', async (_, stored, shown) => {
    if (stored !== null) localStorage.setItem(localKeys.kurulum, stored);
    await openWizard(stateOf({}));
    expect(shownStep()).toBe(shown);
    expect(all('.sh-govde > *').length).toBeGreaterThan(0);
  });

  it('jumping from the first step to the fifth marks four steps passed and stores the step', async () => {
    await openWizard(stateOf({}));
    expect(texts('.sh-adimlar .sh-no')).toEqual(['1', '2', '3', '4', '5', '6']);
    await press(all('.sh-adimlar button')[4]!);
    expect(texts('.sh-adimlar .sh-no')).toEqual(['✓', '✓', '✓', '✓', '5', '6']);
    expect(all('.sh-adimlar li').map((li) => li.className)).toEqual(['gecti', 'gecti', 'gecti', 'gecti', 'su', '']);
    expect(all('[aria-current="step"]').map((b) => b.textContent)).toEqual(['5Diğer borçlar']);
    expect(readSetupProgress()).toEqual({ adim: 4, bitti: false });
    await press(button('Geri'));
    expect([q('h2#sh-baslik')?.textContent, readSetupProgress().adim]).toEqual(['Son ekstreler', 3]);
  });

  it('"Bitir" stores setup as finished at the first step and closes', async () => {
    localStorage.setItem(localKeys.kurulum, '{"adim":5}');
    const w = await openWizard(stateOf({}));
    expect(button('Geri')).toBeTruthy();
    await press(button('Bitir'));
    expect([readSetupProgress(), w.navigation().katman]).toEqual([{ adim: 0, bitti: true }, null]);
  });

  it('an other-debt tile stores step 6 and opens its form in place of the wizard, with no way back', async () => {
    localStorage.setItem(localKeys.kurulum, '{"adim":4}');
    const w = await openWizard(stateOf({}), { type: 'sihirbaz', geri: { type: 'settings' } });
    expect(texts('.sh-diger .ek-tile b')).toEqual(['Kredi', 'Taksit', 'Düzenli ödeme', 'Çek / Senet', 'Kişiye borç', 'Hesap (KMH)']);
    await press(all('.sh-diger .ek-tile')[2]!);
    expect([readSetupProgress().adim, w.navigation().katman]).toEqual([5, { type: 'add-form', kind: 'recurring' }]);
  });

  it('"Sonra devam et" and Escape go back to the layer the wizard came from, storing nothing', async () => {
    const w = await openWizard(stateOf({}), { type: 'sihirbaz', geri: { type: 'settings' } });
    await key('Escape');
    expect([w.navigation().katman, localStorage.getItem(localKeys.kurulum)]).toEqual([{ type: 'settings' }, null]);
    await act(async () => w.navigation().open({ type: 'sihirbaz' }));
    await press(button('Sonra devam et'));
    expect(w.navigation().katman).toBe(null);
  });

  it('takes an Escape pressed as soon as it is drawn, before the frame after it', async () => {
    const w = await openWizard(stateOf({}), { type: 'sihirbaz', geri: { type: 'settings' } });
    await key('Escape');
    // Opened outside act: the update is drawn, and nothing that waits for a frame has run yet.
    w.navigation().open({ type: 'sihirbaz', geri: { type: 'settings' } });
    await Promise.resolve();
    expect(q('.sh-kutu')).not.toBe(null);
    await key('Escape');
    expect(w.navigation().katman).toEqual({ type: 'settings' });
  });

  it('Escape with the import dialog open closes the dialog only; a second Escape closes the wizard', async () => {
    localStorage.setItem(localKeys.kurulum, '{"adim":2}');
    const w = await openWizard(stateOf({}));
    await press(q('.sh-yollar button')!);
    expect(q('.sh-arka .modal[role="dialog"]')).not.toBe(null);
    await key('Escape');
    expect([q('.sh-arka .modal'), w.navigation().katman?.type]).toEqual([null, 'sihirbaz']);
    await key('Escape');
    expect(w.navigation().katman).toBe(null);
  });

  it('moves the focus into itself when it opens, and the welcome step opens the tour with the wizard to come back to', async () => {
    const w = await openWizard(stateOf({}));
    expect(document.activeElement).toBe(q('.sh-arka'));
    await press(q('.sh-tur')!);
    expect(w.navigation().katman).toEqual({ type: 'tur', geri: { type: 'sihirbaz' } });
  });
});

describe('opening by itself', () => {
  it.each<[string, Portfolio, string | null, boolean]>([
    ['nothing at all', {}, null, true],
    ['only profiles', twoOwners, null, true],
    ['only payments', { payments: [{ id: 'p', item_ref: 'x', date: '2026-06-01', amount: 100, kind: 'payment' }] } as unknown as Portfolio, null, true],
    ['only trashed items', { cards: [testCard('cop')] }, null, true],
    ['a live card', { cards: [testCard('c')] }, null, false],
    ['a live obligation', { obligations: [testObligation('o', null, 'recurring')] }, null, false],
    ['setup finished', {}, '{"bitti":true}', false],
  ])('%s', async (_, portfolio, stored, opens) => {
    if (stored) localStorage.setItem(localKeys.kurulum, stored);
    view = await renderWithState(<WizardAutoOpener />, stateOf(portfolio, { cop: { name: 'Çöpteki', silindi: '2026-06-01' } }));
    expect(view.navigation().katman).toEqual(opens ? { type: 'sihirbaz' } : null);
  });

  it('does not open over a layer that is already open', async () => {
    function AfterLayer() {
      const { katman } = useAppNavigation();
      return katman ? <WizardAutoOpener /> : null;
    }
    view = await renderWithState(<AfterLayer />, stateOf({}));
    await act(async () => view!.navigation().open({ type: 'settings' }));
    expect(view.navigation().katman).toEqual({ type: 'settings' });
  });
});

// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OverdraftEntry, Portfolio } from '../../engine';
import type { Layer } from '../../state/layer';
import { permissionsOf, type Permissions } from '../../sync/permissions';
import { SyncProvided } from '../../test-support/sync-provided';
import { syncOff } from '../../test-support/sync-off';
import { renderInApp, storeHolding, type RenderedApp } from '../../test-support/render-in-app';
import { card, obligation, stateOf } from '../../test-support/view-fixtures';
import { QuickSheet } from './quick-sheet';
import { quickShortcutMode, useQuickShortcuts } from './quick-shortcuts';
import { FIRST_ROWS } from './rows-drawn';

// The demo store's day: Saturday 14 November 2026. A card with November's
// statement, a cheque of the company profile, an overdraft balance and an
// open debt to a person.
const kmh: OverdraftEntry = {
  owner_id: 'kisisel',
  account: {
    source_id: 'kmh',
    tax_profile: 'individual',
    balance: 123_450,
    terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }],
    rates: [],
  },
};
const portfolio: Portfolio = {
  owners: [
    { id: 'kisisel', name: 'Kişisel', color: '#19b5a8' },
    { id: 'sirket', name: 'Şirket', color: '#4c7dff' },
  ],
  cards: [{ ...card('k', 5, { '2026-11-05': 100_000 }), owner_id: 'kisisel' }],
  overdrafts: [kmh],
  obligations: [{ ...obligation('cek', { kind: 'cheque', amount: 100_000, first_date: '2026-11-20' }), owner_id: 'sirket' }],
  personal_debts: [
    { owner_id: 'kisisel', debt: { id: 'kerem', unit: 'TRY', principal: 250_000, open_ended: true, counterparty: 'Kerem' }, payments: [] },
  ],
};
const labels = { k: { name: 'Kart', last4: '1234' }, kmh: { name: 'Ek hesap' }, cek: { name: 'Çek 1' } };

let rendered: RenderedApp;
afterEach(() => {
  // The shortcut table draws nothing.
  rendered?.unmount();
  vi.useRealTimers();
});

function Shortcuts() {
  useQuickShortcuts();
  return null;
}

async function showSheet(layer: Layer | null, { p = portfolio, yetki }: { p?: Portfolio; yetki?: (id: string) => Permissions } = {}) {
  rendered = await renderInApp(
    <SyncProvided value={yetki ? { ...syncOff, yetkiOf: yetki } : syncOff}>
      <Shortcuts />
      <QuickSheet />
    </SyncProvided>,
    await storeHolding(stateOf(p, labels)),
  );
  if (layer) await act(async () => rendered.navigation().open(layer));
}

const q = <E extends Element = HTMLElement>(selector: string) => rendered.root.querySelector<E>(selector);
const all = (selector: string) => [...rendered.root.querySelectorAll<HTMLElement>(selector)];
const texts = (selector: string) => all(selector).map((e) => e.textContent);
const rows = () => all('.hz-liste .hz-satir .hz-ad b').map((b) => b.textContent);
const press = (element: HTMLElement) => act(async () => element.click());
const cardRow = () => all('.hz-satir').find((b) => b.querySelector('.hz-ad b')?.textContent === 'Kart')!;
const chip = (title: string) => all('.hz-cip').find((c) => c.textContent === title)!;

async function type(value: string) {
  await act(async () => {
    const input = q<HTMLInputElement>('input[aria-label=Süz]')!;
    input.focus();
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function key(init: KeyboardEventInit) {
  const event = new KeyboardEvent('keydown', { cancelable: true, ...init });
  window.dispatchEvent(event);
  return event.defaultPrevented;
}

describe('quick sheet shortcuts', () => {
  const quick: Layer = { type: 'hizli', mod: 'ekstre' };
  it.each<[string, KeyboardEventInit, Layer | null, boolean, 'odeme' | 'ekstre' | null]>([
    ['Ctrl+D', { key: 'd', ctrlKey: true }, null, false, 'odeme'],
    ['Ctrl+E', { key: 'e', ctrlKey: true }, null, false, 'ekstre'],
    ['Ctrl+D with caps lock', { key: 'D', ctrlKey: true }, null, false, 'odeme'],
    ['Ctrl+Shift+D', { key: 'D', ctrlKey: true, shiftKey: true }, null, false, null],
    ['Ctrl+Alt+D', { key: 'd', ctrlKey: true, altKey: true }, null, false, null],
    ['D alone', { key: 'd' }, null, false, null],
    ['Ctrl+K', { key: 'k', ctrlKey: true }, null, false, null],
    ['Ctrl+D over the detail drawer', { key: 'd', ctrlKey: true }, { type: 'detail', ref: 'k' }, false, null],
    ['Ctrl+D over the sheet in "ekstre"', { key: 'd', ctrlKey: true }, quick, false, 'odeme'],
    ['the Super key on Linux', { key: 'd', metaKey: true }, null, false, null],
    ['⌘D on a Mac', { key: 'd', metaKey: true }, null, true, 'odeme'],
    ['Ctrl+D on a Mac', { key: 'd', ctrlKey: true }, null, true, null],
  ])('%s', (_, init, open, mac, mode) => {
    expect(quickShortcutMode(new KeyboardEvent('keydown', init), open, mac)).toBe(mode);
  });

  it('opens the sheet from the window, taking the key from the page', async () => {
    await showSheet(null);
    let taken = false;
    await act(async () => {
      taken = key({ key: 'e', ctrlKey: true });
    });
    expect(taken).toBe(true);
    expect(rendered.navigation().katman).toEqual({ type: 'hizli', mod: 'ekstre' });
    await act(async () => rendered.navigation().open({ type: 'detail', ref: 'k' }));
    await act(async () => {
      taken = key({ key: 'd', ctrlKey: true });
    });
    expect([taken, rendered.navigation().katman?.type]).toEqual([false, 'detail']);
  });
});

describe('quick sheet', () => {
  it('lists what can be paid with its chips, the first row focused', async () => {
    await showSheet({ type: 'hizli', mod: 'odeme' });
    expect(q('.modal-head h2')?.textContent).toBe('Ödeme bildir');
    const all_ = rows();
    expect(all_.slice(-2)).toEqual(['Ek hesap', 'Kerem']);
    expect(texts('.hz-sekme button')).toEqual([`Ödeme bildir ${all_.length}`, 'Ekstre gir 1']);
    expect(document.activeElement).toBe(q('.hz-liste .hz-satir'));
    expect(texts('.hz-cip')).toEqual([
      'Tümü',
      'Geciken',
      'Bu hafta',
      'Bu ay',
      'Vadesi gelmemiş',
      'Vadesiz (KMH, kişi)',
      'Kartlar',
      'Çek / Senet',
      'Kişiler',
      'Kişisel',
      'Şirket',
    ]);
    expect(all('.hz-ayrac')).toHaveLength(2);
    expect(cardRow().querySelector('.hz-ad small')?.textContent).toBe('Kart •••• 1234 · Kişisel');

    await press(chip('Vadesiz (KMH, kişi)'));
    expect(rows()).toEqual(['Ek hesap', 'Kerem']);
    expect(q('.hz-not')?.textContent).toBe(
      `2 / ${all_.length} · vadesi gelmemişler de ödenebilir (tamamı, asgari ya da kısmi); KMH'ye istediğin zaman`,
    );
    await press(chip('Şirket'));
    expect(q('.hz-bos')?.textContent).toBe('Bu süzgeçte kalem yok.');
    await press(chip('Şirket'));
    await press(chip('Tümü'));
    await press(chip('Çek / Senet'));
    expect(rows()).toEqual(['Çek 1']);
    await press(chip('Çek / Senet'));
    expect(rows()).toHaveLength(all_.length);
  });

  it('draws a long list in steps, the first rows at once', async () => {
    vi.useFakeTimers();
    const cheques = Array.from({ length: FIRST_ROWS + 5 }, (_, k) => obligation(`cek${k}`, { kind: 'cheque', amount: 100, first_date: '2026-12-01' }));
    await showSheet({ type: 'hizli', mod: 'odeme' }, { p: { obligations: cheques } });
    expect(rows()).toHaveLength(FIRST_ROWS);
    expect(q('.hz-not')?.textContent).toMatch(new RegExp(`^${FIRST_ROWS + 5} / ${FIRST_ROWS + 5} · `));
    await act(async () => {
      vi.runAllTimers();
    });
    expect(rows()).toHaveLength(FIRST_ROWS + 5);
    await type('cek1');
    expect(rows()).toHaveLength(11);
  });

  it('shows no group or profile chips with one group and one profile', async () => {
    await showSheet({ type: 'hizli', mod: 'odeme' }, { p: { cards: portfolio.cards! } });
    expect(texts('.hz-cip')).toHaveLength(6);
    expect(all('.hz-ayrac')).toHaveLength(0);
    expect(cardRow().querySelector('.hz-ad small')?.textContent).toBe('Kart •••• 1234');
  });

  it('keeps the focus in "Süz" while the list empties and fills again', async () => {
    await showSheet({ type: 'hizli', mod: 'odeme' });
    await type('zzz');
    expect(q('.hz-liste')).toBeNull();
    await type('kart');
    expect(rows()[0]).toBe('Kart');
    expect(document.activeElement).toBe(q('input[aria-label=Süz]'));
    await press(q('.hz-temizle')!);
    expect(q<HTMLInputElement>('input[aria-label=Süz]')!.value).toBe('');
    expect(document.activeElement).toBe(q('input[aria-label=Süz]'));
  });

  it('pays a row inside the sheet, then lists the rest with a notice that leaves after 4 s', async () => {
    vi.useFakeTimers();
    await showSheet({ type: 'hizli', mod: 'odeme' });
    const before = rows().length;
    await press(all('.hz-satir').find((b) => b.textContent!.includes('Çek 1'))!);
    expect(q('.modal-head h2')?.textContent).toBe('Ödeme bildir');
    expect(q('.hz-form .hz-geri')?.textContent).toBe('← Listeye dön');
    await act(async () => {
      q('#od-pay-form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
    });
    await act(async () => {});
    expect(rendered.navigation().katman).toEqual({ type: 'hizli', mod: 'odeme' });
    expect(rows()).not.toContain('Çek 1');
    expect(rows()).toHaveLength(before - 1);
    expect(document.activeElement).toBe(q('.hz-liste .hz-satir'));
    expect(q('.hz-bildirim[role=status]')?.textContent).toBe('Ödeme kaydedildi');
    await act(async () => {
      vi.advanceTimersByTime(3999);
    });
    expect(q('.hz-bildirim')).not.toBeNull();
    await act(async () => {
      vi.advanceTimersByTime(1);
    });
    expect(q('.hz-bildirim')).toBeNull();
  });

  it('goes back to the list without paying', async () => {
    await showSheet({ type: 'hizli', mod: 'odeme' });
    await press(q('.hz-satir')!);
    await press(q('.hz-geri')!);
    expect(q('.hz-bildirim')).toBeNull();
    expect(document.activeElement).toBe(q('.hz-liste .hz-satir'));
    expect(rendered.state().ham.portfolio.payments ?? []).toEqual([]);
  });

  it('asks before a typed payment is left for the list or the sheet is closed, and keeps the amount when told to', async () => {
    await showSheet({ type: 'hizli', mod: 'odeme' });
    await press(all('.hz-satir').find((b) => b.textContent!.includes('Ek hesap'))!);
    await act(async () => {
      const amount = q<HTMLInputElement>('.od-money input')!;
      amount.value = '500';
      amount.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const leaves = [
      () => press(q('.hz-geri')!),
      () => act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))),
      () => press(all('.hz-form-alt button').find((b) => b.textContent === 'Vazgeç')!),
    ];
    for (const leave of leaves) {
      await leave();
      expect(q('.modal-confirm span')?.textContent).toBe('Girdiklerin kaydedilmedi. Kapatırsan kaybolur.');
      await press(q('.modal-confirm .btn-plain')!);
      expect([q('.modal-confirm'), q<HTMLInputElement>('.od-money input')?.value]).toEqual([null, '500']);
    }
    await press(q('.hz-geri')!);
    await press(q('.modal-confirm .btn-primary')!);
    expect([q('.hz-form'), rendered.navigation().katman]).toEqual([null, { type: 'hizli', mod: 'odeme' }]);
  });

  it('keeps its mode through a close, but not its search; a new layer sets the mode', async () => {
    const sheet: Layer = { type: 'hizli', mod: 'odeme' };
    await showSheet(sheet);
    await press(all('.hz-sekme button')[1]!);
    expect([q('.modal-head h2')?.textContent, document.activeElement?.className]).toEqual(['Ekstre gir', 'hz-satir']);
    await type('kart');
    await act(async () => rendered.navigation().open({ type: 'detail', ref: 'k', geri: sheet }));
    await act(async () => rendered.navigation().close());
    expect([q('.modal-head h2')?.textContent, q<HTMLInputElement>('input[aria-label=Süz]')!.value]).toEqual(['Ekstre gir', '']);
    await act(async () => {
      key({ key: 'd', ctrlKey: true });
    });
    expect(q('.modal-head h2')?.textContent).toBe('Ödeme bildir');
  });

  it('lists cards for statements and opens statement entry for one', async () => {
    await showSheet({ type: 'hizli', mod: 'ekstre' });
    expect(q<HTMLInputElement>('input[aria-label=Süz]')!.placeholder).toBe('Kart, banka, son 4 hane ara');
    expect(texts('.hz-cipler[aria-label=Profil] .hz-cip')).toEqual(['Tümü', 'Kişisel', 'Şirket']);
    expect(texts('.hz-satir .hz-ad b')).toEqual(['Kart']);
    await press(chip('Şirket'));
    expect(q('.hz-bos')?.textContent).toBe('Bu süzgeçte kart yok.');
    await press(chip('Tümü'));
    await press(q('.hz-satir')!);
    expect(rendered.navigation().katman).toEqual({ type: 'statement', ref: 'k' });
  });

  it.each<[string, Permissions, boolean, boolean]>([
    ['an accountant pays but enters no statement', permissionsOf('muhasebeci'), true, false],
    ['a viewer does neither', permissionsOf('goruntuleyici'), false, false],
  ])('leaves out what the rights forbid: %s', async (_, rights, paid, entered) => {
    await showSheet({ type: 'hizli', mod: 'odeme' }, { yetki: (id) => (id === 'k' ? rights : syncOff.yetkiOf(id)) });
    expect(rows().includes('Kart')).toBe(paid);
    await press(all('.hz-sekme button')[1]!);
    expect(q('.hz-bos')?.textContent ?? null).toBe(entered ? null : 'Ekstre girilebilecek kart yok.');
  });
});

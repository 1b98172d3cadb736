// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultRules, type Portfolio } from '../../engine';
import { createMemoryStore } from '../../storage/memory-store';
import { permissionsOf, type Permissions } from '../../sync/permissions';
import type { Role } from '../../sync/roles';
import { SyncProvided } from '../../test-support/sync-provided';
import { syncOff } from '../../test-support/sync-off';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { card, stateOf } from '../../test-support/view-fixtures';
import { CardsScreen } from './cards-screen';
import { cutGroups } from './cut-groups';
import { CutTable } from './cut-table';
import { activeOf } from '../../test-support/shown-states';

let rendered: RenderedApp;
afterEach(() => rendered?.unmount());

// The demo store's day is Saturday 14 November 2026; every card is cut on
// the 5th and due ten days later. A's October statement is unpaid, and its
// November cut has passed without a statement, as has W's; O owes more than
// its limit. W, which owes ₺5.000, is the only commercial card; WS is its
// supplementary card, AS that of A.
const portfolio: Portfolio = {
  owners: [
    { id: 'ev', name: 'Ev', color: '#19b5a8' },
    { id: 'dukkan', name: 'Dükkan', color: '#4c7dff' },
  ],
  cards: [
    { ...card('A', 5, { '2026-10-05': 1_000_000 }), owner_id: 'ev' },
    {
      ...card('W', 5, {}, { tax_profile: 'commercial', limit: 2_000_000, balance_snapshots: [{ as_of: '2026-11-10', amount: 500_000, entered_by: 'user' }] }),
      owner_id: 'dukkan',
    },
    card('WS', 5, {}, { parent_card_id: 'W', limit: null }),
    card('AS', 5, {}, { parent_card_id: 'A', limit: null }),
    { ...card('O', 5, {}, { limit: 100_000, balance_snapshots: [{ as_of: '2026-11-10', amount: 150_000, entered_by: 'user' }] }), owner_id: 'ev' },
  ],
};
const labels = {
  A: { name: 'Bonus', bank_id: 'garanti', bank: 'Garanti BBVA', last4: '1234' },
  W: { name: 'İşyeri', bank_id: 'ziraat', bank: 'Ziraat', program: 'Bankkart', network: 'mastercard' },
  WS: { name: 'Ek kart' },
  AS: { name: 'Eşin kartı' },
  O: { name: 'Axess', bank_id: 'akbank', bank: 'Akbank' },
};

async function mount(state = stateOf(portfolio, labels), role?: Role) {
  const store = createMemoryStore();
  await store.save(state);
  const yetki: Permissions = permissionsOf(role);
  const value = { ...syncOff, yetkiOf: () => yetki };
  rendered = await renderInApp(
    <SyncProvided value={value}>
      <CardsScreen />
    </SyncProvided>,
    store,
  );
  return rendered.root;
}

const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);
const deck = (root: HTMLElement, owner: string) => root.querySelector<HTMLElement>(`section.sd[aria-label="${owner} kartları"]`)!;

async function choose(root: HTMLElement, group: string, title: string) {
  const option = [...root.querySelectorAll<HTMLButtonElement>(`[aria-label="${group}"] [role="radio"]`)].find((b) => b.textContent === title)!;
  await act(() => option.click());
}

describe('CardsScreen', () => {
  it('draws one deck per owner in the profiles’ order, each card in front with its flag', async () => {
    const root = await mount();
    expect(texts(root, '.sd-head h2')).toEqual(['Ev', 'Dükkan']);
    expect(texts(root, '.sd-head span')).toEqual(['3 kart', '2 kart']);
    expect(texts(deck(root, 'Ev'), '.sd-strip')).toEqual(['Eşin kartı ···· ', 'Akbank ···· Son ödeme 16 Kas']);
    expect(deck(root, 'Ev').querySelector('.bc-flag')!.textContent).toBe('Gecikti');
    expect(deck(root, 'Dükkan').querySelector('button.bc-flag.ask')!.textContent).toBe('Yeni ekstre?');
  });

  it('with "Ticari" keeps the commercial card and its supplementary card, and sums that card only', async () => {
    const root = await mount();
    await choose(root, 'Tür', 'Ticari');
    expect(texts(root, '.sd-head h2')).toEqual(['Dükkan']);
    expect(texts(root, '.sd-head span')).toEqual(['2 kart']);
    expect(texts(root, '.kt-kutu b')).toEqual(['₺20.000', '₺5.000']);
    await choose(root, 'Tür', 'Kişisel');
    expect(texts(root, '.sd-head h2')).toEqual(['Ev']);
    expect(texts(root, '.sd-head span')).toEqual(['3 kart']);
  });

  it('shows a supplementary card in front with its note only, the focus following it', async () => {
    const root = await mount();
    const strip = deck(root, 'Dükkan').querySelector<HTMLButtonElement>('.sd-strip')!;
    expect(strip.getAttribute('aria-label')).toBe('Ek kart, ····, Ek kart kartını öne al');
    strip.focus();
    await act(() => strip.click());
    const front = deck(root, 'Dükkan');
    expect(front.querySelector('.sd-front')!.getAttribute('title')).toBe('Ek kart ayrıntısı');
    expect(document.activeElement).toBe(front.querySelector('.sd-front'));
    expect(texts(front, '.sd-info > *')).toEqual(['Ek kart; harcamalar ana kartın ekstresinde']);
  });

  it('shows an excess over the limit with a minus and a full meter', async () => {
    const root = await mount();
    await act(() => deck(root, 'Ev').querySelector<HTMLButtonElement>('.sd-strip[aria-label$="Axess kartını öne al"]')!.click());
    const info = deck(root, 'Ev').querySelector('.sd-info')!;
    expect(info.querySelector('.av b')!.textContent).toBe('−₺500');
    const meter = info.querySelector('[role="meter"]')!;
    expect([meter.className, meter.getAttribute('aria-valuenow'), meter.getAttribute('aria-label')]).toEqual(['bc-meter full', '100', 'Doluluk %100']);
    expect(texts(info, '.sd-small b')).toEqual(['16 Kas', '—', '%100']);
  });

  it.each<Role>(['goruntuleyici', 'muhasebeci'])('hides "Yeni ekstre?" from the role %s and still says "Gecikti"', async (role) => {
    const root = await mount(undefined, role);
    expect(deck(root, 'Dükkan').querySelector('.bc-flag')).toBeNull();
    expect(deck(root, 'Ev').querySelector('.bc-flag')!.textContent).toBe('Gecikti');
  });

  it('opens the statement entry and the drawer of the front card', async () => {
    const root = await mount();
    await act(() => deck(root, 'Dükkan').querySelector<HTMLButtonElement>('.bc-flag.ask')!.click());
    expect(rendered.navigation().katman).toEqual({ type: 'statement', ref: 'W' });
    await act(() => deck(root, 'Ev').querySelector<HTMLButtonElement>('.sd-front')!.click());
    expect(rendered.navigation().katman).toEqual({ type: 'detail', ref: 'A' });
  });

  it('lists the main cards by statement week in the table view', async () => {
    const root = await mount();
    await choose(root, 'Görünüm', 'Kesim grupları');
    expect(texts(root, '.kt-group th')).toEqual(["Ayın 1-7'si arası kesim · 3 kart"]);
    const rows = [...root.querySelectorAll('.kt-table tbody tr:not(.kt-group)')];
    expect(rows.map((r) => r.querySelector('td:nth-child(2)')!.textContent)).toEqual(["Ayın 5'i", "Ayın 5'i", "Ayın 5'i"]);
    expect(rows[1]!.querySelector('.ag-isareti')!.getAttribute('title')).toBe('Mastercard');
    await act(() => (rows[2] as HTMLElement).click());
    expect(rendered.navigation().katman).toEqual({ type: 'detail', ref: 'O' });
  });

  it.each(['Kartlar', 'Kesim grupları'])('ends the view "%s" with the due finder', async (view) => {
    const root = await mount();
    await choose(root, 'Görünüm', view);
    const screen = root.querySelector('.screen.kt')!;
    expect(screen.lastElementChild!.id).toBe('hesaplayici');
    expect(screen.querySelectorAll('#hesaplayici')).toHaveLength(1);
  });

  it.each([
    ['one card whose debt is unknown', [card('U', 5, {}, { limit: 8_000_000 })], ['Kullanılabilir', 'Toplam limit', 'Kart borcu'], ['Bilinmiyor', '₺80.000', 'Bilinmiyor'], false],
    [
      'a card whose debt is known beside it',
      [card('K', 5, { '2026-11-05': 1_000_000 }), card('U', 5, {}, { limit: 8_000_000 })],
      ['Kullanılabilir · bilinen', 'Toplam limit', 'Kart borcu · bilinen'],
      ['₺40.000', '₺130.000', '₺10.000'],
      true,
    ],
  ])('with %s counts every limit and says what is not known', async (_, cards, titles, figures, ring) => {
    const root = await mount(stateOf({ cards }));
    expect(texts(root, '.kt-kul small, .kt-kutu small')).toEqual(titles);
    expect(texts(root, '.kt-kul b, .kt-kutu b')).toEqual(figures);
    expect(root.querySelector('.kt-hero .kt-halka') !== null).toBe(ring);
    expect(root.querySelector('.kt-hero-not')!.textContent).toBe('1 kartın borcu bilinmiyor.');
  });

  it('shows an empty portfolio with dashes, no ring, no note, the empty text and the due finder’s place', async () => {
    const root = await mount(stateOf({}));
    expect(root.querySelector('.kt-halka')).toBeNull();
    expect(texts(root, '.kt-hero b')).toEqual(['—', '—', '—']);
    expect(root.querySelector('.kt-hero-not')).toBeNull();
    expect(root.querySelector('.bc-empty')!.textContent).toBe('Bu süzgeçte kart yok.');
    expect(root.querySelector('.sd-grid')!.children).toHaveLength(0);
    await choose(root, 'Görünüm', 'Kesim grupları');
    expect(root.querySelectorAll('.kt-table tr')).toHaveLength(1);
    expect(root.querySelector('.kt-note')).not.toBeNull();
  });
});

describe('CutTable', () => {
  it('opens a card once from its button, which keeps the click from the row', () => {
    const root = document.createElement('div');
    const onOpen = vi.fn();
    const day = { today: '2026-11-14', rules: defaultRules };
    render(<CutTable groups={cutGroups(activeOf(stateOf(portfolio, labels), day), day)} onOpen={onOpen} />, root);
    root.querySelector<HTMLButtonElement>('.kt-open')!.click();
    expect(onOpen.mock.calls).toEqual([['A']]);
    render(null, root);
  });
});

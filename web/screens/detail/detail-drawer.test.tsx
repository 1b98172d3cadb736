// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { deferred } from '../../test-support/test-deferred';
import { detailModel, type DetailModel } from '../../views/detail';
import { MARKUP_NAME, RIGHTS, TODAY, drawerState, drawnToTheEnd, openDrawer, recordingStore, type OpenDrawer } from '../../test-support/drawer-harness';
import { card } from '../../test-support/view-fixtures';
import { paid } from '../../test-support/test-portfolio';
import { visibleOf } from '../../test-support/shown-states';
import { gradientChoices } from '../../state/label-gradients';

let d: OpenDrawer;
afterEach(() => d.unmount());

const FOOTER = '.modal-foot .ay-actions button';
const archivedNote = 'Arşivlendi; listelerde ve toplamlarda görünmez.';

/** Lets a held save finish, and everything waiting on it run. */
async function release(gate: { resolve: () => void }) {
  await act(async () => {
    gate.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

function withArchived(id: string) {
  const state = drawerState();
  state.labels = new Map(state.labels).set(id, { ...state.labels.get(id)!, archived: true });
  return state;
}

describe('rights', () => {
  it.each([
    ['editor', RIGHTS.editor, [], ['Ödendi olarak işaretle', 'Ekstre gir', 'Oranı güncelle', 'Düzenle', 'Arşivle', 'Sil'], true],
    [
      'accountant',
      RIGHTS.accountant,
      ['Bu kayıtta rolün Muhasebeci: Ödendi işaretleyebilirsin, kaydı değiştiremezsin.'],
      ['Ödendi olarak işaretle'],
      false,
    ],
    ['viewer', RIGHTS.viewer, ['Bu kayıtta rolün Görüntüleyici: yalnız görebilirsin.'], [], false],
  ] as const)('%s: the notes and the footer', async (_, rights, notes, buttons, changes) => {
    d = await openDrawer('K', { rights });
    expect(d.texts('.ay-banner.soft[role=status]')).toEqual(notes);
    expect(d.texts(FOOTER)).toEqual(buttons);
    expect(d.q('.modal-foot') !== null).toBe(buttons.length > 0);
    expect([d.q('.ay-colors') !== null, d.q('.ay-limit-btn') !== null]).toEqual([changes, changes]);
  });

  it.each([
    ['editor', RIGHTS.editor, ['Geri al']],
    ['viewer', RIGHTS.viewer, []],
  ] as const)('an archived item shows its note, no "Arşivle", and "Geri al" only to an %s who may change it', async (_, rights, restore) => {
    d = await openDrawer('K', { rights, state: withArchived('K') });
    const note = [...d.root.querySelectorAll('.ay-banner[role=status]')].find((el) => !el.classList.contains('soft'))!;
    expect(note.querySelector('span')?.textContent).toBe(archivedNote);
    expect([...note.querySelectorAll('button.ghost')].map((b) => b.textContent)).toEqual(restore);
    expect(d.texts(FOOTER)).not.toContain('Arşivle');
  });

  it('"Geri al" takes the item out of the archive', async () => {
    d = await openDrawer('K', { state: withArchived('K') });
    await d.press('.ay-banner .ghost', 'Geri al');
    expect(d.last().labels.get('K')).toMatchObject({ archived: false, updated_at: TODAY });
    expect(d.q('.ay-banner')).toBeNull();
  });
});

describe('archive and delete', () => {
  it('show one confirmation at a time, and "Vazgeç" closes it', async () => {
    d = await openDrawer('K');
    const archive = [...d.root.querySelectorAll<HTMLElement>(FOOTER)].find((b) => b.textContent === 'Arşivle')!;
    archive.focus();
    await d.press(FOOTER, 'Arşivle');
    expect(d.texts('[role=alertdialog]')).toHaveLength(1);
    expect(d.q('[role=alertdialog]')?.getAttribute('aria-label')).toBe('Arşivleme onayı');
    expect(document.activeElement?.textContent).toBe('Vazgeç');
    await d.press(FOOTER, 'Sil');
    expect([...d.root.querySelectorAll('[role=alertdialog]')].map((el) => el.getAttribute('aria-label'))).toEqual(['Silme onayı']);
    await d.press('[role=alertdialog] .ghost', 'Vazgeç');
    expect(d.q('[role=alertdialog]')).toBeNull();
    expect(d.store.saved).toEqual([]);
    // The focus goes back to the button that asked first.
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(document.activeElement).toBe(archive);
  });

  it('archiving waits for the save, then hides the confirmation and keeps the drawer open on the archived note', async () => {
    const store = recordingStore(drawerState());
    const gate = deferred();
    store.hold = () => gate.promise;
    d = await openDrawer('K', { store });
    await d.press(FOOTER, 'Arşivle');
    expect(d.q('.ay-banner.arsiv b')?.textContent).toBe('Ana Kart');
    await d.press('.arsiv-btn', 'Evet, arşivle');
    expect(d.q('.ay-banner.arsiv')).not.toBeNull();
    await release(gate);
    expect(d.q('.ay-banner.arsiv')).toBeNull();
    expect(d.q('.ay-banner[role=status] span')?.textContent).toBe(archivedNote);
    expect(d.navigation().katman).toEqual({ type: 'detail', ref: 'K' });
    expect(d.last().labels.get('K')).toMatchObject({ archived: true, updated_at: TODAY });
  });

  it('deleting a main card names its supplementary card, moves both to the trash and returns to where the drawer came from', async () => {
    const store = recordingStore(drawerState());
    const gate = deferred();
    store.hold = () => gate.promise;
    const geri = { type: 'settings' as const, sayfa: 'arsiv' };
    d = await openDrawer({ type: 'detail', ref: 'K', geri }, { store });
    await d.press(FOOTER, 'Sil');
    expect(d.q('.ay-banner.danger > span')?.textContent).toBe(
      "Ana Kart silinsin mi? Birlikte gidecek: Ek Kart. Çöp kutusuna taşınır; 30 gün içinde Ayarlar › Çöp kutusu'ndan geri alabilirsin, sonra kalıcı silinir.",
    );
    await d.press('.danger-btn', 'Evet, sil');
    expect(d.navigation().katman?.type).toBe('detail');
    expect(d.q('.modal-head h2')?.textContent).toBe('Ana Kart');
    await release(gate);
    expect(d.navigation().katman).toEqual(geri);
    const labels = d.last().labels;
    expect([labels.get('K'), labels.get('S')]).toMatchObject([{ silindi: TODAY }, { silindi: TODAY, silindiIle: 'K' }]);
  });

  it('an item without children has no "Birlikte gidecek"', async () => {
    d = await openDrawer('L');
    await d.press(FOOTER, 'Sil');
    expect(d.q('.ay-banner.danger > span')?.textContent).toMatch(/^Konut kredisi silinsin mi\? Çöp kutusuna taşınır;/);
  });
});

describe('footer', () => {
  it.each([
    ['K', 'Düzenle', { type: 'edit-card', ref: 'K' }],
    ['L', 'Düzenle', { type: 'edit', ref: 'L', kind: 'loan' }],
    ['O', 'Düzenle', { type: 'edit', ref: 'O', kind: 'installment' }],
    ['K', 'Ekstre gir', { type: 'statement', ref: 'K' }],
  ] as const)('on %s, "%s" opens its layer, which closes back to the drawer and its own way back', async (ref, button, layer) => {
    const drawer = { type: 'detail' as const, ref, geri: { type: 'settings' as const } };
    d = await openDrawer(drawer);
    await d.press(FOOTER, button);
    expect(d.navigation().katman).toEqual({ ...layer, geri: drawer });
    await act(async () => d.navigation().close());
    expect(d.navigation().katman).toEqual(drawer);
  });

  it('"Ödendi olarak işaretle" pays the next payment, and the pay dialog closes back to the drawer', async () => {
    d = await openDrawer('L');
    const next = detailModel(visibleOf(drawerState()), 'L', d.state().ctx)!.next!;
    await d.press(FOOTER, 'Ödendi olarak işaretle');
    expect(d.navigation().katman).toEqual({ type: 'pay', item_ref: next.item_ref, geri: { type: 'detail', ref: 'L' } });
    expect(d.q('.ay-pay-not')).toBeNull();
  });

  it('an obligation paid from a card has no next payment of its own, and nothing to pay', async () => {
    d = await openDrawer('O');
    expect(d.q('.ay-next.empty p')?.textContent).toBe('Karta yansır; kartın ekstresiyle ödenir');
    const pay = d.q<HTMLButtonElement>('.btn-isaretle')!;
    expect(pay.disabled).toBe(true);
    // The reason is said beside the button and read with it.
    const reason = 'Karta yansır: ödemesini kartın ekstresinde işaretle.';
    expect(pay.title).toBe(reason);
    expect(document.getElementById(pay.getAttribute('aria-describedby')!)?.textContent).toBe(reason);
    expect(d.texts(FOOTER)).not.toContain('Oranı güncelle');
  });
});

describe('cards', () => {
  it('offer the thirteen colours, the card’s own pressed, and a press recolours it', async () => {
    d = await openDrawer('K');
    const pressed = () => [...d.root.querySelectorAll('.ay-color')].map((b) => b.getAttribute('aria-pressed'));
    expect(d.texts('.ay-colors[role=group][aria-label="Kartın rengi"] .ay-color')).toHaveLength(13);
    expect(pressed().indexOf('true')).toBe(0);
    await d.press(`.ay-color[aria-label="${gradientChoices[4]!.name}"]`);
    expect(d.last().labels.get('K')).toMatchObject({ gradient: gradientChoices[4]!.css, updated_at: TODAY });
    expect(pressed().indexOf('true')).toBe(4);
    expect(pressed().filter((p) => p === 'true')).toHaveLength(1);
  });

  it('without a rate or a limit: the rate as the suggestion, the limit in the limit panel', async () => {
    d = await openDrawer('Z');
    expect(d.texts('.modal-body > .ay-suggest span')).toEqual(['Faiz oranını ekle']);
    expect(d.texts('.ay-limit .ay-suggest span')).toEqual(['Limitini ekle; kullanılabilir limit otomatik hesaplansın']);
    expect(d.q('.ay-limit-num')).toBeNull();
    await d.press('.ay-limit .ay-suggest');
    expect(d.texts('.ay-section h3')).toContain('Limitini ekle');
    await d.press('.modal-body > .ay-suggest');
    expect(d.texts('.ay-section h3')).toContain('Oranı güncelle');
    expect(d.q<HTMLButtonElement>(`${FOOTER}:nth-child(3)`)?.textContent).toBe('Oranı güncelle');
    expect(d.q<HTMLButtonElement>(`${FOOTER}:nth-child(3)`)?.disabled).toBe(true);
  });
});

describe('names from outside', () => {
  it('are drawn as text, in the title and in the confirmations', async () => {
    d = await openDrawer('Z');
    await d.press(FOOTER, 'Sil');
    expect(d.q('.modal-head h2')?.textContent).toBe(MARKUP_NAME);
    expect(d.q('.ay-banner.danger b')?.textContent).toBe(MARKUP_NAME);
    expect(d.q('.ay-banner.danger > span')?.textContent).toContain('Birlikte gidecek: Telefon taksidi.');
    expect(document.querySelector('img')).toBeNull();
  });
});

describe('an unknown item', () => {
  it('opens the empty drawer', async () => {
    d = await openDrawer('yok');
    expect(d.q('.modal.drawer .modal-head h2')?.textContent).toBe('Ayrıntı');
    expect(d.texts('.modal-body > *')).toEqual(['Bu kayıt bulunamadı.']);
    expect(d.q('.modal-foot')).toBeNull();
  });
});

describe('the first frame', () => {
  afterEach(() => vi.unstubAllGlobals());

  // K with nine statements; L with eight installments paid: either more than the first frame's rows.
  const longHistories = () => {
    const state = drawerState();
    const month = (m: number) => String(m).padStart(2, '0');
    const statements = Object.fromEntries([3, 4, 5, 6, 7, 8, 9, 10, 11].map((m) => [`2026-${month(m)}-05`, m * 10_000]));
    const cards = state.portfolio.cards!.map((entry) => (entry.account.source_id === 'K' ? card('K', 5, statements) : entry));
    const payments = [1, 2, 3, 4, 5, 6, 7, 8].map((number) =>
      paid({ kind: 'installment', obligation_id: 'L', number }, 110_000, `2026-${month(number + 2)}-10`),
    );
    return { ...state, portfolio: { ...state.portfolio, cards, payments } };
  };

  it.each([
    // The statements come first; the payments below them wait for the next frame.
    ['K', '.ay-ekstreler .ay-e-donem', (m: DetailModel) => m.statementHistory!.map((row) => `${row.periodText} kesim`), false],
    ['L', '.ay-history .ay-h-date', (m: DetailModel) => m.history.map((row) => row.date), true],
  ] as const)('of %s holds the first rows of its histories; the rest follow in order with the facts once it is drawn', async (ref, rows, texts, paymentsAtFirst) => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (run: FrameRequestCallback) => frames.push(run));
    const state = longHistories();
    d = await openDrawer(ref, { state, firstFrame: true });
    const all = texts(detailModel(visibleOf(state), ref, d.state().ctx)!);
    expect(all.length).toBeGreaterThan(6);
    expect(d.texts(rows)).toEqual(all.slice(0, 6));
    const headings = () => d.texts('.ay-section h3');
    expect([headings().includes('Ödeme geçmişi'), d.q('.ay-info'), d.q('.ay-updated')]).toEqual([paymentsAtFirst, null, null]);

    // The first frame is drawn, then the next, in which the rest is made.
    for (let frame = 0; frame < 2; frame++) frames.splice(0).forEach((run) => run(0));
    await drawnToTheEnd(d.root);
    expect(d.texts(rows)).toEqual(all);
    expect(headings()).toContain('Ödeme geçmişi');
    expect(d.q('.ay-info')).not.toBeNull();
  });
});

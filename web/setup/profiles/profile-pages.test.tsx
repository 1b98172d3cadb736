// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Owner, Portfolio } from '../../engine';
import type { Label } from '../../state/item-label';
import { sampleToday } from '../../state/sample-data';
import { createMemoryStore } from '../../storage/memory-store';
import { SyncProvided } from '../../test-support/sync-provided';
import { buttonNamed, press, pressEnter, textsOf, typeInto } from '../../test-support/dom-actions';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { syncOff } from '../../test-support/sync-off';
import { testCard as card, testObligation } from '../../test-support/test-fixtures';
import { stateOf } from '../../test-support/view-fixtures';
import { SettingsLayer } from '../settings/settings-sheet';

let shown: RenderedApp | null = null;
afterEach(() => {
  shown?.unmount();
  shown = null;
});

async function showSettings(portfolio: Portfolio, labels: Record<string, Label> = {}, sayfa?: string) {
  const store = createMemoryStore();
  await store.save(stateOf(portfolio, labels));
  shown = await renderInApp(
    <SyncProvided value={syncOff}>
      <SettingsLayer />
    </SyncProvided>,
    store,
  );
  await act(() => shown!.navigation().open({ type: 'settings', sayfa }));
  return shown.root;
}

const $ = (selector: string) => shown!.root.querySelector<HTMLElement>(selector);
const texts = (selector: string) => textsOf(shown!.root, selector);
const button = (text: string) => buttonNamed(shown!.root, text);
const rowOf = (name: string) =>
  [...shown!.root.querySelectorAll<HTMLElement>('.ayr-satir')].find((row) => row.querySelector('.ayr-metin')?.firstChild?.textContent === name)!;
const ownerNames = () => (shown!.state().ham.portfolio.owners ?? []).map((o) => o.name);

const owner = (id: string, name: string): Owner => ({ id, name, color: null });
const labelsOf = (...ids: string[]): Record<string, Label> => Object.fromEntries(ids.map((id) => [id, { name: id }]));

async function edit(name: string) {
  await press(rowOf(name).querySelector('.ayr-bag'));
}

describe('the profile editor', () => {
  it('renames the default profile and stores it; a single profile cannot be deleted', async () => {
    await showSettings({ cards: [card('A')] }, labelsOf('A'));
    await edit('Kişisel');
    const field = $('.ayr-duzen input') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    expect(texts('.ayr-not')).toEqual(['Tek profil silinemez; adını değiştirebilirsin.']);
    expect(button('Profili sil')).toBeUndefined();

    await typeInto(field, '   ');
    expect(button('Kaydet')!.disabled).toBe(true);
    await pressEnter(field);
    expect($('.ayr-duzen')).not.toBeNull();

    await typeInto(field, '  Ev  ');
    await pressEnter(field);
    expect($('.ayr-duzen')).toBeNull();
    expect(shown!.state().ham.portfolio.owners).toEqual([{ id: 'kisisel', name: 'Ev', color: '#19b5a8' }]);
    expect(texts('.ayr-metin small')[0]).toBe('1 kayıt');
  });

  it('moves the records to the chosen profile, then shows every profile', async () => {
    const owners = [owner('ada', 'Ada'), owner('firma', 'Firma'), owner('ortak', 'Ortak')];
    await showSettings({ owners, cards: [card('F', null, 'firma'), card('FS', 'F')] }, labelsOf('F', 'FS'));
    act(() => shown!.navigation().setSahip('firma'));
    await edit('Firma');
    expect($('.ayr-sil-onay')).toBeNull();
    await press(button('Profili sil'));
    const confirm = $('[role="alertdialog"]')!;
    expect(confirm.getAttribute('aria-label')).toBe('Profil silme onayı');
    expect(confirm.querySelector('p')!.textContent).toBe('Firma profilinin 2 kaydı var. Bunlara ne olsun?');
    expect(textsOf(confirm, 'select option')).toEqual(['Ada', 'Ortak']);

    await press(confirm.querySelectorAll('input[type="radio"]')[1]!);
    expect(button('Çöpe at')).toBeDefined();
    await typeInto(confirm.querySelector('select'), 'ortak');
    expect((confirm.querySelector('input[type="radio"]') as HTMLInputElement).checked).toBe(true);
    await press(button('Taşı ve sil'));

    expect(ownerNames()).toEqual(['Ada', 'Ortak']);
    expect(shown!.navigation().sahip).toBe('tumu');
    expect($('.ayr-duzen')).toBeNull();
    expect(texts('.ayr-metin small').slice(0, 2)).toEqual(['0 kayıt', '2 kayıt']);
  });

  it('asks a plain question for a profile without live records and removes it', async () => {
    const owners = [owner('ada', 'Ada'), owner('firma', 'Firma')];
    await showSettings({ owners, cards: [card('F', null, 'firma')] }, { F: { name: 'F', silindi: sampleToday } });
    await edit('Firma');
    await press(button('Profili sil'));
    expect($('.ayr-sil-onay p')!.textContent).toBe('Firma silinsin mi? Bu profile ait kayıt yok.');
    await press(button('Evet, sil'));
    expect(ownerNames()).toEqual(['Ada']);
    expect(shown!.state().ham.portfolio.cards![0]!.owner_id).toBe('firma');
  });
});

describe('the trash page', () => {
  const owners = [owner('ada', 'Ada'), owner('firma', 'Firma')];
  const trashed = (silindi: string, extra: Partial<Label> = {}): Label => ({ name: 'x', silindi, ...extra });

  it('restores a profile sent to the trash with its items', async () => {
    await showSettings({ owners, obligations: [testObligation('t', 'bank', 'installment', 'firma')] }, { t: { name: 'Telefon' } });
    await edit('Firma');
    await press(button('Profili sil'));
    await press($('.ayr-sil-onay input[type="radio"]:not(:checked)'));
    await press(button('Çöpe at'));
    expect(ownerNames()).toEqual(['Ada', 'Firma']);
    expect(texts('.ayr-sayi.kirmizi')).toEqual(['1']);

    await press(rowOf('Çöp kutusu'));
    expect(texts('.ayr-metin')).toEqual(['TelefonTaksit · 30 gün sonra kalıcı silinir']);
    expect(button('Çöpü boşalt')).toBeUndefined();
    await press(button('Geri al'));
    expect(texts('.ayr-metin')).toEqual(['Çöp kutusu boş']);
    await press($('.ayr-geri'));
    expect(texts('.ayr-metin').slice(1, 3)).toEqual(['Ada0 kayıt', 'Firma1 kayıt']);
  });

  it('opens one confirmation at a time and purges or empties after it', async () => {
    const labels = { a: trashed('2026-11-10', { name: 'A' }), b: trashed('2026-11-12', { name: 'B' }), c: trashed('2026-11-12', { name: 'C' }) };
    await showSettings({ cards: [card('a'), card('b'), card('c')] }, labels, 'cop');
    const names = () => [...shown!.root.querySelectorAll('.ayr-kutu .ayr-metin')].map((el) => el.firstChild!.textContent);
    expect(names()).toEqual(['B', 'C', 'A']);

    const sil = () => [...shown!.root.querySelectorAll('.ayr-sil')];
    await press(sil()[0]);
    await press(sil()[0]);
    expect(texts('.ayr-cop .ay-delete')).toEqual(['Kalıcı sil']);
    expect(rowOf('C').querySelector('.ay-delete')).not.toBeNull();
    await press(rowOf('C').querySelector('.ay-delete'));
    expect(names()).toEqual(['B', 'A']);
    expect(shown!.state().ham.portfolio.cards!.map((c) => c.account.source_id)).toEqual(['a', 'b']);

    await press(button('Çöpü boşalt'));
    expect(texts('.ayr-sil-onay p')).toEqual(['Çöpteki 2 kayıt kalıcı silinsin mi? Bu geri alınamaz.']);
    await press($('.ayr-sil-onay .ay-delete'));
    expect(names()).toEqual(['Çöp kutusu boş']);
    expect(shown!.state().ham.portfolio.cards).toEqual([]);
  });

  it('draws a long trash in steps, the next step once the focus reaches the last drawn entries, and empties all of it', async () => {
    // An observer that never reports the end as near: only the focus draws more.
    vi.stubGlobal('IntersectionObserver', class {
      observe() {}
      disconnect() {}
    });
    try {
      const ids = Array.from({ length: 70 }, (_, k) => `k${String(k).padStart(2, '0')}`);
      const labels = Object.fromEntries(ids.map((id) => [id, trashed('2026-11-12', { name: id })]));
      await showSettings({ cards: ids.map((id) => card(id)) }, labels, 'cop');
      const restoreButtons = () => [...shown!.root.querySelectorAll<HTMLButtonElement>('.ayr-kutu .ayr-bag:not(.ayr-sil)')];
      expect(restoreButtons()).toHaveLength(60);
      await act(() => restoreButtons()[59]!.focus());
      expect(restoreButtons()).toHaveLength(70);
      expect(document.activeElement).toBe(restoreButtons()[59]);
      await press(button('Çöpü boşalt'));
      expect(texts('.ayr-sil-onay p')).toEqual(['Çöpteki 70 kayıt kalıcı silinsin mi? Bu geri alınamaz.']);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('the archive page', () => {
  it('lists archived items, opens one in the drawer coming back here, and returns one to the lists', async () => {
    const labels = { a: { name: 'Eski kart', archived: true, updated_at: '2026-11-03' }, o: { name: 'Aidat', archived: true } };
    await showSettings({ cards: [card('a')], obligations: [testObligation('o', 'bank', 'recurring')] }, labels, 'arsiv');
    expect(texts('.ayr-tik')).toEqual(['Eski kartKart · 3 Kas arşivlendi', 'AidatDüzenli ödeme']);
    await press(buttonNamed(shown!.root, 'Arşivden çıkar'));
    expect(texts('.ayr-tik')).toEqual(['AidatDüzenli ödeme']);
    expect(shown!.state().ham.labels.get('a')).toMatchObject({ archived: false, updated_at: sampleToday });

    await press($('.ayr-tik'));
    expect(shown!.navigation().katman).toEqual({ type: 'detail', ref: 'o', geri: { type: 'settings', sayfa: 'arsiv' } });
  });

  it('says when the archive is empty', async () => {
    await showSettings({}, {}, 'arsiv');
    expect(texts('.ayr-metin')).toEqual(['Arşiv boşBir kaydın ayrıntısında "Arşivle" ile buraya gelir']);
  });
});

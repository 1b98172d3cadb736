// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppState } from '../../state/store';
import { SyncProvided } from '../../test-support/sync-provided';
import { localKeys } from '../../storage/local-keys';
import { vaultKind } from '../../storage/vault-bridge';
import { VaultError } from '../../storage/vault-error';
import { openForm, type FormDriver } from '../../test-support/form-driver';
import { renderInApp, storeHolding, type RenderedApp } from '../../test-support/render-in-app';
import { syncOff } from '../../test-support/sync-off';
import { deferred } from '../../test-support/test-deferred';
import { card, stateOf } from '../../test-support/view-fixtures';
import { recoveryRevealFailureText, RECOVERY_KEY_HIDDEN_TEXT } from './recovery-message';
import { WizardLayer } from './wizard-layer';

const vault = vi.hoisted(() => ({ reveal: vi.fn<() => Promise<string>>(), confirm: vi.fn<() => Promise<void>>() }));
vi.mock('../../storage/vault-bridge', async (original) => ({
  ...(await original<typeof import('../../storage/vault-bridge')>()),
  revealRecoveryKey: () => vault.reveal(),
  confirmRecoverySaved: () => vault.confirm(),
}));

let view: FormDriver | null = null;
let vaultView: RenderedApp | null = null;
beforeEach(() => localStorage.clear());
afterEach(() => {
  view?.unmount();
  vaultView?.unmount();
  view = vaultView = null;
  vi.clearAllMocks();
});

const q = <E extends HTMLElement = HTMLElement>(selector: string) => document.querySelector<E>(selector);
const all = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];
const texts = (selector: string) => all(selector).map((e) => e.textContent ?? '');
const button = (text: string) => {
  const found = all('button').find((b) => b.textContent === text);
  if (!found) throw new Error(`no button ${text}; have ${texts('button').join(' | ')}`);
  return found as HTMLButtonElement;
};
const heading = () => q('h2#sh-baslik')?.textContent;
/** The fields marked invalid, each with the text of the line it points to. */
const markedFields = () =>
  all('[aria-invalid="true"]').map((el) => [el.getAttribute('aria-label'), document.getElementById(el.getAttribute('aria-describedby') ?? '')?.textContent]);
/** Where a save held back by a bad row leaves the wizard: its step, the writes, the error lines, the marked fields and the focus. */
const heldBack = (w: FormDriver) => ({
  step: heading(),
  saves: w.saves,
  errors: texts('.sh-hata'),
  marked: markedFields(),
  focus: document.activeElement?.getAttribute('aria-label'),
});
/** Presses the button and lets the vault call it starts settle. */
const pressAndWait = (text: string) =>
  act(async () => {
    button(text).click();
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

async function fill(label: string, value: string) {
  const el = q<HTMLInputElement | HTMLSelectElement>(`[aria-label="${label}"]`);
  if (!el) throw new Error(`no field ${label}`);
  await act(async () => {
    el.value = value;
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  });
}

async function openAtStep(step: number, state: AppState) {
  localStorage.setItem(localKeys.kurulum, JSON.stringify({ adim: step }));
  view = await openForm({ type: 'sihirbaz' }, <WizardLayer />, state);
  return view;
}

/** The security step over a store that says it is the vault. */
async function openSecurityOverVault() {
  localStorage.setItem(localKeys.kurulum, JSON.stringify({ adim: 5 }));
  const store = { ...(await storeHolding(stateOf({}))), kind: vaultKind };
  const rendered = await renderInApp(
    <SyncProvided value={syncOff}>
      <WizardLayer />
    </SyncProvided>,
    store,
  );
  await act(async () => rendered.navigation().open({ type: 'sihirbaz' }));
  vaultView = rendered;
}

/** Every way out of a step, each pressed and let settle. */
const leaveBy = {
  İleri: () => pressAndWait('İleri'),
  Geri: () => pressAndWait('Geri'),
  'a step of the step bar': () => pressAndWait('6Güvenlik'),
  '"Sonra devam et"': () => pressAndWait('Sonra devam et'),
  Escape: () =>
    act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
      await new Promise((resolve) => setTimeout(resolve, 0));
    }),
};
type WayOut = keyof typeof leaveBy;
/** The heading of the step shown, or null once the wizard is closed. */
const shownAfterLeaving = (w: FormDriver) => (w.navigation().katman === null ? null : heading());

const owners = [
  { id: 'ev', name: 'Ev', color: '#19b5a8' },
  { id: 'is', name: 'İş', color: '#4c7dff' },
];

describe('the profiles step', () => {
  it('adds a profile in the chosen colour, after the default one, and empties the field', async () => {
    const w = await openAtStep(1, stateOf({}));
    expect(texts('.sh-sahipler li')).toEqual(['Kişisel']);
    expect(button('Ekle').disabled).toBe(true);
    await act(async () => all('.sahip-colors button')[3]!.click());
    await fill('Profil adı', '  Yıldız Ltd.  ');
    await act(async () => button('Ekle').click());
    await w.settle();
    expect(w.state().data.portfolio.owners?.map((o) => [o.name, o.color])).toEqual([
      ['Kişisel', '#19b5a8'],
      ['Yıldız Ltd.', '#e3a42c'],
    ]);
    expect([texts('.sh-sahipler li'), q<HTMLInputElement>('[aria-label="Profil adı"]')!.value]).toEqual([['Kişisel', 'Yıldız Ltd.'], '']);
  });
});

describe('the card table', () => {
  it('grows as the last row gets a value, offers profiles when there are two, and adds every filled row at once', async () => {
    const w = await openAtStep(2, stateOf({ owners }));
    expect(all('.sh-tablo tbody tr')).toHaveLength(3);
    expect(texts('.sh-tablo th').slice(-2)).toEqual(['Profil', 'Tür']);
    await fill('3. kart profili', 'is');
    expect(all('.sh-tablo tbody tr')).toHaveLength(4);
    expect(q<HTMLSelectElement>('[aria-label="4. kart profili"]')!.value).toBe('ev');
    await fill('1. kart banka', 'akbank');
    expect(q<HTMLInputElement>('[aria-label="1. kart adı"]')!.placeholder).toBe('Akbank');
    await fill('1. kart kesim günü', '11');
    await fill('1. kart son ödeme günü', '21');
    await fill('2. kart adı', 'Maaş');
    expect(button('2 kartı ekle')).toBeTruthy();

    await pressAndWait('2 kartı ekle');
    expect(texts('.sh-hata')).toEqual(['2. satır: Banka seç']);
    expect(all('.sh-tablo tbody tr').map((tr) => tr.className)).toEqual(['', 'hata', '', '']);
    expect(markedFields()).toEqual([['2. kart banka', '2. satır: Banka seç']]);
    expect(w.saves).toEqual([]);

    await fill('2. kart banka', 'ziraat');
    await fill('2. kart kesim günü', '27');
    await fill('2. kart son ödeme günü', '1');
    await pressAndWait('2 kartı ekle');
    await w.settle();
    const cards = w.state().data.portfolio.cards ?? [];
    expect(cards.map((c) => [w.state().data.labels.get(c.account.source_id)?.name, c.account.terms[0]?.due_rule])).toEqual([
      ['Akbank', 'fixed_day'],
      ['Maaş', 'fixed_day'],
    ]);
    expect(texts('.sh-durum')).toEqual(['2 kart ekli. Yenilerini aşağıdan ekleyebilirsin.', '2 kart eklendi. Sıradaki adımda son ekstrelerini girebilirsin.']);
    expect([all('.sh-tablo tbody tr').length, texts('.sh-hata'), button('Kart ekle').disabled]).toEqual([3, [], true]);
  });

  it('has no profile column with one profile, and its save is disabled while the change is being written', async () => {
    const w = await openAtStep(2, stateOf({}));
    expect(texts('.sh-tablo th')).toEqual(['Banka', 'Kart adı', 'Son 4', 'Limit', 'Kesim günü', 'Son ödeme günü', 'Tür']);
    const writing = deferred();
    const save = w.actions().store.save;
    w.actions().store.save = async (s) => {
      await writing.promise;
      await save(s);
    };
    await fill('1. kart banka', 'ziraat');
    await fill('1. kart kesim günü', '5');
    await fill('1. kart son ödeme günü', '15');
    await act(async () => button('1 kartı ekle').click());
    expect(button('1 kartı ekle').disabled).toBe(true);
    // İleri while the row is being written waits for that write, not a second one.
    await act(async () => button('İleri').click());
    await act(async () => writing.resolve());
    await w.settle();
    expect([(w.state().data.portfolio.cards ?? []).length, w.saves.length, heading()]).toEqual([1, 1, 'Son ekstreler']);
  });

  /** Two complete rows: the second under the second profile, as a commercial card. */
  async function typeTwoCards() {
    await fill('1. kart banka', 'ziraat');
    await fill('1. kart kesim günü', '11');
    await fill('1. kart son ödeme günü', '21');
    await fill('2. kart banka', 'garanti');
    await fill('2. kart adı', 'Şirket');
    await fill('2. kart kesim günü', '27');
    await fill('2. kart son ödeme günü', '1');
    await fill('2. kart profili', 'is');
    await fill('2. kart türü', 'commercial');
  }

  it.each<[WayOut, string | null]>([
    ['İleri', 'Son ekstreler'],
    ['Geri', 'Kartların kimin adına?'],
    ['a step of the step bar', 'Kurtarma anahtarını sakla'],
    ['"Sonra devam et"', null],
    ['Escape', null],
  ])('leaving the step by %s first adds the rows typed', async (way, shownNext) => {
    const w = await openAtStep(2, stateOf({ owners }));
    await typeTwoCards();
    await leaveBy[way]();
    await w.settle();
    const cards = w.state().data.portfolio.cards ?? [];
    expect(cards.map((c) => [w.state().data.labels.get(c.account.source_id)?.name, c.owner_id, c.account.tax_profile])).toEqual([
      ['Ziraat', 'ev', 'individual'],
      ['Şirket', 'is', 'commercial'],
    ]);
    expect(shownAfterLeaving(w)).toBe(shownNext);
  });

  it('a half-filled row keeps the wizard on the step, marks the field it lacks, and goes on once it is filled', async () => {
    const w = await openAtStep(2, stateOf({ owners }));
    await typeTwoCards();
    await fill('2. kart son ödeme günü', '');
    await pressAndWait('İleri');
    const line = '2. satır: Son ödeme günü: Bunu doldurman gerekiyor';
    expect(heldBack(w)).toEqual({ step: 'Kartlarını ekle', saves: [], errors: [line], marked: [['2. kart son ödeme günü', line]], focus: '2. kart son ödeme günü' });
    expect(q<HTMLInputElement>('[aria-label="2. kart adı"]')!.value).toBe('Şirket');

    await fill('2. kart son ödeme günü', '1');
    await pressAndWait('İleri');
    await w.settle();
    expect([heading(), (w.state().data.portfolio.cards ?? []).length]).toEqual(['Son ekstreler', 2]);
  });

  it('a write that fails keeps the rows and the step', async () => {
    const w = await openAtStep(2, stateOf({ owners }));
    await typeTwoCards();
    w.actions().store.save = () => Promise.reject(new VaultError('io'));
    await pressAndWait('İleri');
    await w.settle();
    expect([heading(), q<HTMLInputElement>('[aria-label="2. kart adı"]')!.value, button('2 kartı ekle').disabled]).toEqual(['Kartlarını ekle', 'Şirket', false]);
  });
});

describe('the statement table', () => {
  const three = stateOf({ cards: [card('a', 5), card('b', 5), card('c', 5)] }, { a: { name: 'A' }, b: { name: 'B' }, c: { name: 'C' } });

  it('saves the filled rows, keeps the blank one, and says so', async () => {
    const w = await openAtStep(3, three);
    expect(button('Ekstreleri kaydet').disabled).toBe(true);
    const cutOfA = q<HTMLInputElement>('[aria-label="A kesim tarihi"]')!.value;
    await fill('A dönem borcu', '1.000');
    await fill('C dönem borcu', '250,50');
    await fill('C kesim tarihi', '2026-05-05');
    expect(q<HTMLInputElement>('[aria-label="C son ödeme"]')!.value).toBe('2026-05-15');
    await act(async () => button('2 ekstreyi kaydet').click());
    await w.settle();
    expect(texts('.sh-kart')).toEqual(['B']);
    expect(texts('.sh-durum')).toEqual(['2 kartın ekstresi kaydedildi. 1 kart kaldı; istersen sonra Bugün ekranından girersin.']);
    const cards = w.state().data.portfolio.cards ?? [];
    expect(cards.map((c) => c.account.statements.map((s) => [s.period_end, s.statement_amount, s.entered_by]))).toEqual([
      [[cutOfA, 100_000, 'user']],
      [],
      [['2026-05-05', 25_050, 'user']],
    ]);
  });

  /** A and C typed; B left blank. */
  async function typeTwoStatements() {
    await fill('A dönem borcu', '1.000');
    await fill('C dönem borcu', '250,50');
    await fill('C asgari', '50');
  }
  /** Each card's statements as amount and minimum. */
  const amounts = (w: FormDriver) =>
    (w.state().data.portfolio.cards ?? []).map((c) => c.account.statements.map((s) => [s.statement_amount, s.minimum_amount]));

  it.each<[WayOut, string | null]>([
    ['İleri', 'Kartlar dışında borcun var mı?'],
    ['Geri', 'Kartlarını ekle'],
    ['a step of the step bar', 'Kurtarma anahtarını sakla'],
    ['"Sonra devam et"', null],
    ['Escape', null],
  ])('leaving the step by %s first saves the rows typed', async (way, shownNext) => {
    const w = await openAtStep(3, three);
    await typeTwoStatements();
    await leaveBy[way]();
    await w.settle();
    expect(amounts(w)).toEqual([[[100_000, null]], [], [[25_050, 5_000]]]);
    expect(shownAfterLeaving(w)).toBe(shownNext);
  });

  it('a due date before the cut holds back every row, marks that date only and goes on once it is mended', async () => {
    const w = await openAtStep(3, three);
    await fill('A dönem borcu', '1.000');
    await fill('B dönem borcu', '1.000');
    const dueOfB = q<HTMLInputElement>('[aria-label="B son ödeme"]')!.value;
    await fill('B son ödeme', '2026-06-04');
    await pressAndWait('İleri');
    const line = 'B: Son ödeme kesimden sonra olmalı';
    expect(heldBack(w)).toEqual({ step: 'Son ekstreler', saves: [], errors: [line], marked: [['B son ödeme', line]], focus: 'B son ödeme' });
    expect(q<HTMLInputElement>('[aria-label="A dönem borcu"]')!.value).toBe('1.000');

    await fill('B son ödeme', dueOfB);
    await pressAndWait('İleri');
    await w.settle();
    expect([heading(), amounts(w)]).toEqual(['Kartlar dışında borcun var mı?', [[[100_000, null]], [[100_000, null]], []]]);
  });

  it('a write that fails keeps the rows and the step', async () => {
    const w = await openAtStep(3, three);
    await typeTwoStatements();
    w.actions().store.save = () => Promise.reject(new VaultError('io'));
    await pressAndWait('İleri');
    await w.settle();
    expect([heading(), texts('.sh-kart'), q<HTMLInputElement>('[aria-label="C asgari"]')!.value, button('2 ekstreyi kaydet').disabled]).toEqual([
      'Son ekstreler',
      ['A', 'B', 'C'],
      '50',
      false,
    ]);
  });

  it('without cards asks for cards first', async () => {
    await openAtStep(3, stateOf({}));
    expect(texts('.sh-govde .sh-not')).toEqual(['Önce kart ekle; sonra ekstreleri buradan girersin.']);
  });
});

describe('the recovery key', () => {
  it.each<[string, unknown, string]>([
    ['confirmed earlier', new VaultError('recovery_key_hidden'), RECOVERY_KEY_HIDDEN_TEXT],
    ['a locked vault', new VaultError('locked'), 'Veri kilitli. Uygulamayı yeniden açın.'],
    ['a read failure', { code: 'io' }, 'Dosya okunamadı ya da yazılamadı.'],
    ['anything else', new Error('boom'), 'Beklenmeyen bir hata oluştu.'],
  ])('%s', (_, failure, text) => {
    expect(recoveryRevealFailureText(failure)).toBe(text);
  });

  it('is shown once, hidden after "Kaydettim", and a later reveal says it was saved', async () => {
    vault.reveal.mockResolvedValueOnce('ABCD-EFGH-IJKL-MNOP-QRST-UVWX').mockRejectedValueOnce(new VaultError('recovery_key_hidden'));
    vault.confirm.mockResolvedValueOnce();
    await openSecurityOverVault();
    await pressAndWait('Kurtarma anahtarını göster');
    expect(q('.sh-anahtar code')?.textContent).toBe('ABCD-EFGH-IJKL-MNOP-QRST-UVWX');
    await pressAndWait('Kaydettim');
    expect([q('.sh-anahtar'), texts('.sh-durum')]).toEqual([null, ['Kurtarma anahtarı saklandı olarak işaretlendi.']]);
    await pressAndWait('Kurtarma anahtarını göster');
    expect(texts('.sh-durum')).toEqual([RECOVERY_KEY_HIDDEN_TEXT]);
  });

  it('stays shown when "Kaydettim" fails; the demo store shows no key at all', async () => {
    vault.reveal.mockResolvedValueOnce('KEY');
    vault.confirm.mockRejectedValueOnce(new VaultError('io'));
    await openSecurityOverVault();
    await pressAndWait('Kurtarma anahtarını göster');
    await pressAndWait('Kaydettim');
    expect([q('.sh-anahtar code')?.textContent, texts('.sh-durum')]).toEqual(['KEY', []]);
    vaultView!.unmount();
    vaultView = null;
    await openAtStep(5, stateOf({}));
    expect(texts('.sh-govde .sh-not')[0]).toBe('Kurtarma anahtarı masaüstü uygulamasında gösterilir; bu tarayıcı önizlemesi örnek veriyle açık.');
    expect(q('.sh-baslik p')?.textContent).toBe(
      'Verin bu bilgisayarda şifreli duruyor ve Linux kullanıcı hesabına bağlı. Bilgisayar değişirse ya da Linux yeniden kurulursa veriyi kurtarma anahtarıyla açarsın.',
    );
  });
});

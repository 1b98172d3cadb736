// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import type { AppState } from '../../state/store';
import { RIGHTS, TODAY, drawerState, openDrawer, recordingStore, type OpenDrawer } from '../../test-support/drawer-harness';

let d: OpenDrawer;
afterEach(() => d.unmount());

const RATE = 'Yeni oran (aylık %)';
const DATE = 'Geçerli olduğu gün';
const INSTALLMENT = 'Bankanın bildirdiği yeni taksit';
const LIMIT = 'Kart limiti';
const DEBT = 'Güncel borç';
const DEBT_DAY = 'Hangi günün borcu';

type DrawerForm = 'rate' | 'limit' | 'debt';

/** Opens the rate form of a card, an overdraft account or a loan, the limit form of card Z, or the debt form of card K. */
async function openForm(form: DrawerForm, ref: string, store = recordingStore(drawerState())) {
  d = await openDrawer(ref, { store });
  if (form === 'rate') await d.press('.modal-foot button', 'Oranı güncelle');
  else if (form === 'limit') await d.press('.ay-limit .ay-suggest');
  else await d.press('.ay-limit-btn', 'Güncel borcu gir');
}

async function fillAll(fields: Record<string, string>) {
  for (const [label, value] of Object.entries(fields)) await d.fill(label, value);
}

const fieldOf = (label: string) =>
  [...d.root.querySelectorAll('.ay-field')].find((el) => el.textContent?.includes(label))!.querySelector('input')!;

describe('the rate and limit forms refuse', () => {
  it.each([
    ['rate', 'K', { [RATE]: '' }, RATE, 'Aylık oranı yaz, ör. 4,25'],
    ['rate', 'K', { [RATE]: 'dört' }, RATE, 'Aylık oranı yaz, ör. 4,25'],
    ['rate', 'K', { [RATE]: '-1' }, RATE, 'Aylık oranı yaz, ör. 4,25'],
    ['rate', 'K', { [RATE]: '4,25', [DATE]: '' }, DATE, 'Geçerlilik tarihini seç'],
    ['rate', 'L', { [RATE]: '3', [INSTALLMENT]: 'on bin' }, INSTALLMENT, 'Taksit tutarını sayı olarak yaz'],
    ['rate', 'L', { [RATE]: '3', [INSTALLMENT]: '-500' }, INSTALLMENT, 'Taksit tutarını sayı olarak yaz'],
    ['rate', 'L', { [RATE]: '3', [INSTALLMENT]: '999999999999999999999' }, INSTALLMENT, 'Taksit tutarını sayı olarak yaz'],
    ['rate', 'L', { [RATE]: '3', [INSTALLMENT]: '0,00 TL' }, INSTALLMENT, 'Taksit tutarı sıfır olamaz'],
    ['limit', 'Z', { [LIMIT]: '' }, LIMIT, 'Kart limitini yaz, ör. 150.000'],
    ['limit', 'Z', { [LIMIT]: '150 bin' }, LIMIT, 'Kart limitini yaz, ör. 150.000'],
    ['limit', 'Z', { [LIMIT]: '-150.000' }, LIMIT, 'Kart limitini yaz, ör. 150.000'],
    ['limit', 'Z', { [LIMIT]: '0' }, LIMIT, 'Limit sıfır olamaz'],
    ['limit', 'Z', { [LIMIT]: '₺0' }, LIMIT, 'Limit sıfır olamaz'],
    ['debt', 'K', { [DEBT]: '' }, DEBT, 'Bankanın gösterdiği güncel borcu yaz, ör. 12.450,30'],
    ['debt', 'K', { [DEBT]: 'on iki bin' }, DEBT, 'Bankanın gösterdiği güncel borcu yaz, ör. 12.450,30'],
    ['debt', 'K', { [DEBT]: '-12.450' }, DEBT, 'Bankanın gösterdiği güncel borcu yaz, ör. 12.450,30'],
    ['debt', 'K', { [DEBT]: '12.450,30', [DEBT_DAY]: '' }, DEBT_DAY, 'Günü seç'],
    ['debt', 'K', { [DEBT]: '12.450,30', [DEBT_DAY]: '2026-11-15' }, DEBT_DAY, 'İleri bir tarih olamaz'],
  ] as const)('%s on %s %j: one line, its field marked and focused', async (form, ref, fields, field, message) => {
    await openForm(form, ref);
    await fillAll(fields);
    await d.submit();
    expect(d.texts('.ay-form .ay-error[role=alert]')).toEqual([message]);
    expect(d.q('.ay-form .ay-hint')).toBeNull();
    expect(document.activeElement).toBe(fieldOf(field));
    expect(fieldOf(field).getAttribute('aria-invalid')).toBe('true');
    expect(d.store.saved).toEqual([]);
  });
});

describe('the forms save', () => {
  it.each<[string, string, Record<string, string>, (s: AppState) => unknown, unknown]>([
    ['limit', 'Z', { [LIMIT]: '150.000' }, (s) => s.portfolio.cards![2]!.account.limit, 15_000_000],
    ['limit', 'Z', { [LIMIT]: '₺150.000,50' }, (s) => s.portfolio.cards![2]!.account.limit, 15_000_050],
    ['debt', 'K', { [DEBT]: '12.450,30' }, (s) => s.portfolio.cards![0]!.account.balance_snapshots, [{ as_of: TODAY, amount: 1_245_030, entered_by: 'user' }]],
    // A card paid off owes nothing: a debt of 0 is a figure, not a gap.
    ['debt', 'K', { [DEBT]: '0', [DEBT_DAY]: '2026-11-10' }, (s) => s.portfolio.cards![0]!.account.balance_snapshots, [{ as_of: '2026-11-10', amount: 0, entered_by: 'user' }]],
    ['rate', 'K', { [RATE]: '4,25' }, (s) => s.portfolio.cards![0]!.rates!.at(-1), { rate_monthly_bp: 425, valid_from: TODAY }],
    // No upper bound here: a penalty rate is what the contract says.
    ['rate', 'K', { [RATE]: '%250', [DATE]: '2026-12-01' }, (s) => s.portfolio.cards![0]!.rates!.at(-1), { rate_monthly_bp: 25_000, valid_from: '2026-12-01' }],
    [
      'rate',
      'L',
      { [RATE]: '3,1' },
      (s) => s.portfolio.loans![0]!.rates.at(-1),
      { rate_monthly_bp: 310, valid_from: TODAY, installment_amount: null },
    ],
    [
      'rate',
      'L',
      { [RATE]: '3', [INSTALLMENT]: '12.500 tl' },
      (s) => s.portfolio.loans![0]!.rates.at(-1),
      { rate_monthly_bp: 300, valid_from: TODAY, installment_amount: 1_250_000 },
    ],
  ])('%s on %s %j', async (form, ref, fields, read, expected) => {
    await openForm(form as DrawerForm, ref);
    await fillAll(fields);
    await d.submit();
    expect(d.store.saved).toHaveLength(1);
    expect(read(d.last())).toEqual(expected);
    expect(d.q('.ay-form')).toBeNull();
  });

  it('and close even when the save fails; the application reports it', async () => {
    const store = recordingStore(drawerState());
    store.hold = () => Promise.reject(new Error('disk dolu'));
    await openForm('limit', 'Z', store);
    await d.fill(LIMIT, '20.000');
    await d.submit();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(d.q('.ay-form')).toBeNull();
    expect(document.querySelector('.kayit-hatasi')?.textContent).toContain('Son değişiklik kaydedilemedi');
  });

  it('start with the rate field focused and today as the day, and "Vazgeç" closes without saving', async () => {
    await openForm('rate', 'K');
    expect(document.activeElement).toBe(fieldOf(RATE));
    expect(fieldOf(DATE).value).toBe(TODAY);
    expect(fieldOf(DATE).max).toBe('');
    expect(d.q('.ay-form')?.hasAttribute('novalidate')).toBe(true);
    expect(d.q('.ay-form .ay-hint')?.textContent).toBe('Eski oran saklanır; o güne kadarki hesaplar eski oranla yapılır.');
    await d.press('.ay-form .btn-plain', 'Vazgeç');
    expect(d.q('.ay-form')).toBeNull();
    expect(d.store.saved).toEqual([]);
  });

  it('a card or overdraft rate has no installment field', async () => {
    await openForm('rate', 'K');
    expect(d.texts('.ay-field span')).toEqual([RATE, DATE]);
  });

  it('the debt form starts with the amount focused and today as the latest day, and says what it takes', async () => {
    await openForm('debt', 'K');
    expect(d.q('.ay-section h3')?.textContent).toBe('Güncel borcu gir');
    expect(d.texts('.ay-field span')).toEqual([DEBT, DEBT_DAY]);
    expect(document.activeElement).toBe(fieldOf(DEBT));
    expect([fieldOf(DEBT_DAY).value, fieldOf(DEBT_DAY).max]).toEqual([TODAY, TODAY]);
    expect(d.q('.ay-form .ay-hint')?.textContent).toBe(
      'Banka uygulamasında yazan güncel (dönem içi) borç. Kullanılabilir limit buna göre kesinleşir; sonraki ödemelerin düşülür.',
    );
  });

  it('the limit panel offers the debt form of a main card only, with a limit or without; the entered debt is what its figures rest on', async () => {
    d = await openDrawer('S');
    expect(d.texts('.ay-limit-btn')).toEqual([]);
    d.unmount();
    d = await openDrawer('Z');
    expect([d.q('.ay-limit .ay-suggest') !== null, d.texts('.ay-limit-btn')]).toEqual([true, ['Güncel borcu gir']]);
    d.unmount();
    await openForm('debt', 'K');
    await d.fill(DEBT, '12.450,30');
    await d.fill(DEBT_DAY, '2026-11-12');
    await d.submit();
    expect(d.q('.ay-limit .ay-hint')?.textContent).toBe('Girdiğin güncel borca göre (12 Kas); sonraki ödemeler düşüldü');
    expect(d.texts('.ay-limit-btn')).toEqual(['Ekstre gir', 'Güncel borcu gir']);
  });

  it.each(['rate', 'limit', 'debt'] as const)('typed into, the %s form is not thrown away by Escape or "Vazgeç": the drawer asks', async (form) => {
    await openForm(form, form === 'limit' ? 'Z' : 'K');
    const field = fieldOf(form === 'rate' ? RATE : form === 'limit' ? LIMIT : DEBT);
    await d.fill(form === 'rate' ? RATE : form === 'limit' ? LIMIT : DEBT, '12');
    const waysOut = [
      () => act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))),
      () => d.press('.ay-form .btn-plain', 'Vazgeç'),
    ];
    for (const wayOut of waysOut) {
      await wayOut();
      expect(d.q('.modal-confirm')?.textContent).toContain('Girdiklerin kaydedilmedi');
      await d.press('.modal-confirm .btn-plain', 'Düzenlemeye dön');
      expect(d.navigation().katman).toEqual({ type: 'detail', ref: form === 'limit' ? 'Z' : 'K' });
      expect(field.value).toBe('12');
    }
    // Given up on, the form no longer holds the drawer back.
    await d.press('.ay-form .btn-plain', 'Vazgeç');
    await d.press('.modal-confirm .btn-primary');
    expect(d.q('.ay-form')).toBeNull();
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(d.navigation().katman).toBeNull();
  });

  it('handed to a save still running, the typed input no longer holds the drawer back, and the save ends', async () => {
    const store = recordingStore(drawerState());
    let release!: () => void;
    store.hold = () => new Promise<void>((resolve) => (release = resolve));
    await openForm('limit', 'Z', store);
    await d.fill(LIMIT, '20.000');
    await d.submit();
    expect(d.q('.ay-form')).not.toBeNull();
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(d.q('.modal-confirm')).toBeNull();
    expect(d.navigation().katman).toBeNull();
    await act(async () => release());
    expect(d.last().portfolio.cards![2]!.account.limit).toBe(2_000_000);
  });

  it('a viewer cannot open them', async () => {
    d = await openDrawer('Z', { rights: RIGHTS.viewer });
    expect(d.q('.ay-suggest')).toBeNull();
  });
});

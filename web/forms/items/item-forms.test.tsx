// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { bankById } from '../../engine';
import type { Labels } from '../../state/item-label';
import {
  addChequeOrNote,
  addInstallment,
  addLoan,
  addOverdraft,
  addPersonalDebt,
  addRecurring,
} from '../../state/item-builders';
import { setItemOwner } from '../../state/profiles';
import { sampleLabels, samplePortfolio } from '../../state/sample-data';
import { recordsFromState } from '../../state/state-records';
import type { AppState } from '../../state/store';
import { canonicalRecords, diffRecords } from '../../storage/record-diff';
import { openForm, type FormDriver } from '../../test-support/form-driver';
import { detailModel } from '../../views/detail';
import { AddEditLayer } from '../cards/add-edit-layer';
import { migrateLabelGradients } from '../../state/label-gradients';

let form: FormDriver;
afterEach(() => form.unmount());

const today = '2026-11-14';
const sample: AppState = { portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) as Labels };

/** The sample with one item of each kind as the add forms make them. */
function withFormItems(): AppState {
  let s = sample;
  s = addOverdraft(s, { id: 'f-kmh', banka: bankById('isbank')!, name: 'Maaş KMH', limit: 5_000_000, used: 120_050, rate_bp: 425, charge_frequency: 'quarterly', today });
  s = addLoan(s, { id: 'f-kredi', banka: bankById('akbank')!, name: 'Taşıt', installment_amount: 850_000, first_date: '2026-12-20', count: 24, rate_bp: 325, principal: 15_000_000, drawn_on: '2026-11-20' });
  s = addChequeOrNote(s, { id: 'f-cek', kind: 'cheque', amount: 2_500_075, due: '2026-12-28', counterparty: 'Tedarikçi', banka: bankById('garanti')!, number: 'C-778' });
  s = addRecurring(s, { id: 'f-kira', name: 'Depo kirası', amount: 1_500_000, frequency: 'quarterly', first_date: '2026-11-25', end_date: '2027-11-25', source_id: 'sahsi', category: 'Kira', degisken: true });
  s = addInstallment(s, { id: 'f-taksit', name: 'Buzdolabı', amount: 250_000, count: 6, first_date: '2026-12-05', source_id: 'bonus' });
  s = addPersonalDebt(s, {
    id: 'f-altin',
    person: 'Nazlı',
    principal: 12_345,
    unit: 'XAU_G',
    rate_bp: 150,
    vade: { kind: 'installments', installment_amount: 4_115, count: 3, first_date: '2026-12-01' },
  });
  // As the forms leave them: each with the profile it was given.
  for (const id of ['f-kmh', 'f-kredi', 'f-cek', 'f-kira', 'f-taksit', 'f-altin']) s = setItemOwner(s, id, 'mavi-cini');
  return s;
}

describe('an unchanged edit stores nothing but the edit day', () => {
  it.each([
    ['overdraft', 'f-kmh'],
    ['loan', 'f-kredi'],
    ['cheque', 'f-cek'],
    ['recurring', 'f-kira'],
    ['installment', 'f-taksit'],
    ['personal_debt', 'f-altin'],
  ])('%s', async (kind, ref) => {
    const before = withFormItems();
    form = await openForm({ type: 'edit', kind, ref }, <AddEditLayer />, before);
    expect(form.el('.ek-submit').textContent).toBe('Kaydet');
    await form.submit();
    expect(form.shownErrors()).toEqual([]);
    const changes = diffRecords(canonicalRecords(recordsFromState(before)), canonicalRecords(recordsFromState(form.state().data)));
    expect(changes).toEqual({
      upserts: [{ entity: 'labels', id: ref, data: expect.objectContaining({ updated_at: today }) }],
      deletes: [],
    });
    const { updated_at: _day, ...label } = form.state().data.labels.get(ref)!;
    expect(label).toEqual(before.labels.get(ref));
    expect(form.navigation().katman).toEqual({ type: 'detail', ref });
  });
});

describe('the cheque and note form', () => {
  it('shows the stored number, and a bank pressed off is removed from the label', async () => {
    form = await openForm({ type: 'edit', kind: 'cheque', ref: 'f-cek' }, <AddEditLayer />, withFormItems());
    await form.click('.ek-diger-head');
    expect(form.el<HTMLInputElement>('#ek-number').value).toBe('C-778');
    await form.click('.ek-bank.on');
    expect(document.querySelector('.ek-bank.on')).toBeNull();
    await form.submit();
    const label = form.state().data.labels.get('f-cek')!;
    expect(label).toEqual({ name: 'Tedarikçi', number: 'C-778', updated_at: today });
  });

  it('switches its texts at once between a cheque and a note', async () => {
    form = await openForm({ type: 'add-form', kind: 'cheque' }, <AddEditLayer />);
    const texts = () => [form.el('label[for=ek-party]').textContent, form.el('.ek-diger-text span').textContent, form.el('.ek-submit').textContent];
    expect(texts()).toEqual(['Kime verildi', '(çek numarası, banka)', 'Çeki ekle']);
    await form.choose('kind', 'note');
    expect(texts()).toEqual(['Alacaklı', '(senet numarası, banka)', 'Senedi ekle']);
  });
});

describe('what the forms say as they are filled in', () => {
  it.each([
    ['loan', 'name', 40, 'Boş bırakırsan banka adı'],
    ['cheque', 'party', 60, ''],
    ['personal_debt', 'person', 60, ''],
  ])('the %s form says when its %s field is full (%i)', async (kind, key, max, hint) => {
    form = await openForm({ type: 'add-form', kind }, <AddEditLayer />);
    const note = () => form.el(`#ek-${key}-not`).textContent;
    await form.type(key, 'Ö'.repeat(max - 1));
    expect(note()).toBe(hint);
    await form.type(key, 'Ö'.repeat(max));
    expect(note()).toBe(`En çok ${max} karakter`);
  });

  it('drops "sonra ekleyebilirsin" once something inside "Diğer bilgiler" is filled, in an edit too', async () => {
    form = await openForm({ type: 'add-form', kind: 'loan' }, <AddEditLayer />);
    const later = () => document.querySelector('.ek-diger-text small')?.textContent ?? null;
    expect(later()).toBe('sonra ekleyebilirsin');
    await form.click('.ek-diger-head');
    await form.type('rate', '2,5');
    expect(later()).toBeNull();
    form.unmount();
    form = await openForm({ type: 'edit', kind: 'loan', ref: 'f-kredi' }, <AddEditLayer />, withFormItems());
    expect(later()).toBeNull();
  });

  it('says what an amount was read as while its text reads two ways, and the loan edit form groups its amounts', async () => {
    form = await openForm({ type: 'edit', kind: 'loan', ref: 'f-kredi' }, <AddEditLayer />, withFormItems());
    expect(form.el<HTMLInputElement>('#ek-amount').value).toBe('8.500,00');
    expect(form.el('#ek-amount-not').textContent).toBe('');
    await form.type('amount', '8,500');
    expect(form.el('#ek-amount-not').textContent).toBe('Okunan: ₺8.500,00');
  });
});

describe('the recurring payment form', () => {
  it('fills an empty name from the category, keeps a typed one, and adds categories on Enter', async () => {
    form = await openForm({ type: 'add-form', kind: 'recurring' }, <AddEditLayer />);
    const chip = (name: string) => [...document.querySelectorAll<HTMLButtonElement>('.ek-field .ek-bank')].find((b) => b.textContent === name)!;
    await act(async () => chip('İnternet').click());
    expect(form.el<HTMLInputElement>('#ek-name').value).toBe('İnternet');
    expect(form.el<HTMLInputElement>('#ek-name').placeholder).toBe('Örn. Ev internet');
    await act(async () => chip('Elektrik').click());
    expect(form.el<HTMLInputElement>('#ek-name').value).toBe('Elektrik');
    await act(async () => chip('Elektrik').click());
    expect(chip('Elektrik').getAttribute('aria-pressed')).toBe('true');
    await form.type('name', 'Depo elektriği');
    await act(async () => chip('Su').click());
    expect(form.el<HTMLInputElement>('#ek-name').value).toBe('Depo elektriği');

    await act(async () => chip('+ Yeni tür').click());
    await form.type('.sahip-new input', ' Jeneratör ');
    await act(async () => {
      form.el('.sahip-new input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
    expect(chip('Jeneratör').getAttribute('aria-pressed')).toBe('true');
    expect(document.querySelector('.sahip-new')).toBeNull();
    expect(form.shownErrors()).toEqual([]);
    expect(form.saves).toEqual([]);
  });

  it('dates a payment added for next month by the day it was added', async () => {
    form = await openForm({ type: 'add-form', kind: 'recurring' }, <AddEditLayer />);
    await form.type('name', 'Kira');
    await form.type('amount', '15.000');
    await form.type('first', '2026-12-01');
    await form.submit();
    const layer = form.navigation().katman;
    const ref = layer?.type === 'detail' ? layer.ref : '';
    expect(detailModel(form.state().data, ref, form.state().ctx)?.lastUpdate).toBe('14 Kas');
  });

  it('opens "Diğer bilgiler" for an end before the first date, and a card source shows the card note', async () => {
    form = await openForm({ type: 'add-form', kind: 'recurring' }, <AddEditLayer />);
    await form.type('name', 'Kira');
    await form.type('amount', '15.000');
    await form.type('first', '2026-11-25');
    await form.click('.ek-diger-head');
    await form.type('end', '2026-11-24');
    await form.choose('source', 'sahsi');
    expect(document.querySelector('.sahip-kartta')).not.toBeNull();
    await form.click('.ek-diger-head');
    await form.submit();
    expect(form.shownErrors()).toEqual([['ek-end', 'Bitiş ilk tarihten önce olamaz']]);
    expect(form.focusedId()).toBe('ek-end');
  });
});

describe('the personal debt form', () => {
  it('keeps the texts of a hidden due kind and reads only the shown one', async () => {
    form = await openForm({ type: 'add-form', kind: 'personal_debt' }, <AddEditLayer />);
    await form.type('date', '2027-01-10');
    await form.choose('vade', 'open');
    expect(document.querySelector('#ek-date')).toBeNull();
    expect(form.el('.ek-info').textContent).toBe('Vadesiz borç takvimde ve "Bu ay en az"da görünmez, toplam borçta görünür.');
    await form.choose('vade', 'single');
    expect(form.el<HTMLInputElement>('#ek-date').value).toBe('2027-01-10');
  });

  it('puts the installments that exceed the debt alone on the monthly installment and focuses it', async () => {
    form = await openForm({ type: 'add-form', kind: 'personal_debt' }, <AddEditLayer />);
    await form.type('person', 'Ayşe');
    await form.type('amount', '1000');
    await form.choose('vade', 'installments');
    await form.type('inst', '500');
    await form.type('count', '3');
    await form.type('first', '2026-12-01');
    await form.choose('unit', 'USD');
    expect(form.el('#ek-inst').parentElement!.querySelector('.ek-suffix')!.textContent).toBe('$');
    await form.submit();
    expect(form.shownErrors()).toEqual([['ek-inst', 'Taksitler toplam borcu aşıyor; taksit tutarını ya da sayısını düzelt']]);
    expect(form.focusedId()).toBe('ek-inst');
    expect(form.saves).toEqual([]);
  });
});

describe('the installment form', () => {
  it('starts on the first offered card with its note, or without any card on "Kartsız"', async () => {
    form = await openForm({ type: 'add-form', kind: 'installment' }, <AddEditLayer />);
    expect(form.el<HTMLSelectElement>('#ek-source').value).toBe('is');
    expect(document.querySelector('.sahip-kartta')).not.toBeNull();
    form.unmount();
    form = await openForm({ type: 'add-form', kind: 'installment' }, <AddEditLayer />, { ...sample, portfolio: { ...samplePortfolio(), cards: [] } });
    expect(form.el<HTMLSelectElement>('#ek-source').value).toBe('bank');
    expect(form.el('#ek-source-not').textContent).toBe('');
    expect(document.querySelector('.sahip-kartta')).toBeNull();
  });
});

describe('the overdraft form', () => {
  it('on 2026-11-14 turns a monthly account quarterly from today and keeps its old terms', async () => {
    form = await openForm({ type: 'edit', kind: 'overdraft', ref: 'kmh' }, <AddEditLayer />);
    // The sample account has no limit on its label yet.
    await form.type('limit', '25.000');
    await form.choose('freq', 'quarterly');
    expect(form.el('.ek-form > .ek-note').textContent).toBe(
      'Çeyrekler: Ocak-Mart, Nisan-Haziran, Temmuz-Eylül, Ekim-Aralık. Faiz her çeyreğin son günü tahsil edilir. Ana paradan ayrı ödenir.',
    );
    await form.submit();
    const account = form.state().data.portfolio.overdrafts!.find((o) => o.account.source_id === 'kmh')!.account;
    expect(account.terms).toEqual([
      { charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' },
      { charge_frequency: 'quarterly', charge_day: 31, anchor_month: 3, valid_from: '2026-11-14' },
    ]);
  });
});

describe('leaving a typed form', () => {
  const pressBackdrop = async () => {
    const backdrop = form.el('.modal-backdrop');
    await act(async () => {
      backdrop.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    });
  };
  const pressEscape = () =>
    act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
  const ways = {
    'a press beside it': pressBackdrop,
    Escape: pressEscape,
    '×': () => form.click('.modal-x'),
    '"Geri"': () => form.click('.ek-back'),
  };

  it.each(Object.keys(ways) as (keyof typeof ways)[])('by %s: an empty add form goes at once', async (way) => {
    form = await openForm({ type: 'add-form', kind: 'recurring' }, <AddEditLayer />);
    await ways[way]();
    expect(form.navigation().katman).toEqual(way === '"Geri"' ? { type: 'add' } : null);
  });

  it.each(
    (Object.keys(ways) as (keyof typeof ways)[]).flatMap((way) => [
      [way, 'Düzenlemeye dön'],
      [way, 'Escape'],
      [way, 'Kapat'],
    ]),
  )('by %s: a typed form asks first; answered by %s', async (way, answer) => {
    form = await openForm({ type: 'add-form', kind: 'recurring' }, <AddEditLayer />);
    await form.type('name', 'Depo kirası');
    await ways[way as keyof typeof ways]();
    expect(form.el('.modal-confirm').textContent).toBe('Girdiklerin kaydedilmedi. Kapatırsan kaybolur.Düzenlemeye dönKapat');
    expect(form.navigation().katman).toEqual({ type: 'add-form', kind: 'recurring' });
    if (answer === 'Escape') await pressEscape();
    else await form.click(`.modal-confirm button.${answer === 'Kapat' ? 'btn-primary' : 'btn-plain'}`);
    if (answer === 'Kapat') {
      expect(form.navigation().katman).toEqual(way === '"Geri"' ? { type: 'add' } : null);
      return;
    }
    expect(document.querySelector('.modal-confirm')).toBeNull();
    expect(form.navigation().katman).toEqual({ type: 'add-form', kind: 'recurring' });
    expect(form.el<HTMLInputElement>('#ek-name').value).toBe('Depo kirası');
  });
});


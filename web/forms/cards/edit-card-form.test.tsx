// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';

import type { Labels } from '../../state/item-label';
import { sampleLabels, samplePortfolio } from '../../state/sample-data';
import type { AppState } from '../../state/store';
import { openForm, type FormDriver } from '../../test-support/form-driver';
import { EditCardLayer } from './add-edit-layer';
import { migrateLabelGradients } from '../../state/label-gradients';

let form: FormDriver;
afterEach(() => form.unmount());

const editSahsi = (state?: AppState) => openForm({ type: 'edit-card', ref: 'sahsi' }, <EditCardLayer />, state);
const sahsi = (f: FormDriver) => f.state().data.portfolio.cards!.find((c) => c.account.source_id === 'sahsi')!;
const OLD_TERMS = { statement_day: 12, due_rule: 'offset_days', due_value: 10, valid_from: null };

describe('the card edit sheet', () => {
  it.each<[string, (f: FormDriver) => Promise<void>, (f: FormDriver) => void]>([
    [
      'a new name adds no terms row',
      (f) => f.type('name', '  Maaş Kartı '),
      (f) => {
        expect(sahsi(f).account.terms).toEqual([OLD_TERMS]);
        expect(f.state().data.labels.get('sahsi')).toMatchObject({ name: 'Maaş Kartı', last4: '9064', updated_at: '2026-11-14' });
      },
    ],
    [
      'a new cut day adds a row from today and keeps the old one for earlier months',
      (f) => f.type('day', '20'),
      (f) => expect(sahsi(f).account.terms).toEqual([OLD_TERMS, { statement_day: 20, due_rule: 'offset_days', due_value: 10, valid_from: '2026-11-14' }]),
    ],
    [
      '"Pasif" marks the card inactive',
      (f) => f.choose('use', 'inactive'),
      (f) => expect(sahsi(f).account.inactive).toBe(true),
    ],
    [
      'emptied last digits leave the label',
      (f) => f.type('last4', ''),
      (f) => expect(f.state().data.labels.get('sahsi')).not.toHaveProperty('last4'),
    ],
    [
      'a cleared limit and minimum are stored as none',
      async (f) => {
        await f.type('limit', '');
        await f.type('min', '');
      },
      (f) => {
        expect(sahsi(f).account.limit).toBeNull();
        expect(sahsi(f).account).not.toHaveProperty('min_payment_bp');
      },
    ],
  ])('%s', async (_name, change, check) => {
    form = await editSahsi();
    await change(form);
    await form.submit();
    check(form);
    expect(form.navigation().katman).toEqual({ type: 'detail', ref: 'sahsi' });
  });

  it('"Aktif" again removes the inactive mark', async () => {
    const inactive: AppState = {
      portfolio: {
        ...samplePortfolio(),
        cards: samplePortfolio().cards!.map((c) => (c.account.source_id === 'sahsi' ? { ...c, account: { ...c.account, inactive: true } } : c)),
      },
      labels: migrateLabelGradients(sampleLabels) as Labels,
    };
    form = await editSahsi(inactive);
    expect(form.el<HTMLInputElement>('input[name=ek-seg-use][value=inactive]').checked).toBe(true);
    await form.choose('use', 'active');
    await form.submit();
    expect(sahsi(form).account).not.toHaveProperty('inactive');
  });

  it('shows a program its bank does not offer under "Diğer…"', async () => {
    const labels = new Map(migrateLabelGradients(sampleLabels) as Labels);
    labels.set('sahsi', { ...labels.get('sahsi')!, program: 'Gold Plus' });
    form = await editSahsi({ portfolio: samplePortfolio(), labels });
    expect(form.el<HTMLSelectElement>('#ek-program').value).toBe('__other');
    expect(form.el<HTMLInputElement>('#ek-programOther').value).toBe('Gold Plus');
  });

  it('shows field errors first and the missing main card alone after them, without moving the focus', async () => {
    form = await editSahsi();
    await form.choose('kind', 'extra');
    await form.type('day', '');
    await form.type('limit', 'çok');
    const focused = document.activeElement;
    await form.submit();
    expect(form.shownErrors()).toEqual([
      ['ek-limit', 'Tutar okunamadı; örnek: 1.250,50'],
      ['ek-day', 'Bunu doldurman gerekiyor'],
    ]);
    expect(document.activeElement).toBe(focused);
    await form.type('day', '12');
    await form.type('limit', '');
    await form.submit();
    expect(form.shownErrors()).toEqual([['ek-parent', 'Hangi kartın ek kartı?']]);
    expect(form.saves).toEqual([]);
  });

  it.each([
    ['Escape', (_f: FormDriver) => act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    })],
    ['×', (f: FormDriver) => f.click('.modal-x')],
    ['Vazgeç', (f: FormDriver) => f.click('.ek-back')],
  ])('%s opens the card drawer without saving, once the typed change is let go', async (name, leave) => {
    form = await editSahsi();
    await form.type('name', 'Başka');
    await leave(form);
    // "Vazgeç" says it; the other ways out ask first.
    if (name !== 'Vazgeç') {
      expect(form.el('.modal-confirm').textContent).toContain('Girdiklerin kaydedilmedi');
      expect(form.navigation().katman?.type).toBe('edit-card');
      await form.click('.modal-confirm .btn-primary');
    }
    expect(form.navigation().katman).toEqual({ type: 'detail', ref: 'sahsi' });
    expect(form.saves).toEqual([]);
  });

  it('draws nothing for a card that is not there', async () => {
    form = await openForm({ type: 'edit-card', ref: 'yok' }, <EditCardLayer />);
    expect(document.querySelector('.modal')).toBeNull();
  });
});

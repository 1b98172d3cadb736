// @vitest-environment happy-dom
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { type CardEntry } from '../../engine';
import { sampleLabels, samplePortfolio } from '../../state/sample-data';
import type { AppState } from '../../state/store';
import { openForm, type FormDriver } from '../../test-support/form-driver';
import { AddEditLayer } from './add-edit-layer';
import { bankGradient, gradientChoices } from '../../state/label-gradients';

let form: FormDriver;
afterEach(() => form.unmount());

const openCardForm = () => openForm({ type: 'add-form', kind: 'card' }, <AddEditLayer />);
const newCards = (f: FormDriver): CardEntry[] => (f.state().data.portfolio.cards ?? []).filter((c) => !['is', 'sahsi', 'bonus'].includes(c.account.source_id));

type Step = [action: 'type' | 'choose' | 'click', key: string, value?: string];

describe('the add-card sheet', () => {
  it.each<[string, Step[], [string, string][], string, boolean]>([
    ['nothing filled', [], [['ek-bank', 'Bankanı seç'], ['ek-day', 'Bunu doldurman gerekiyor']], 'ek-bank', false],
    [
      'a due error and a limit error: the limit is focused, in the opened section',
      [
        ['click', '#ek-bank'],
        ['type', 'day', '5'],
        ['choose', 'rule', 'fixed_day'],
        ['click', '.ek-diger-head'],
        ['type', 'limit', 'on bin'],
        ['click', '.ek-diger-head'],
      ],
      [['ek-fixed', 'Bunu doldurman gerekiyor'], ['ek-limit', 'Tutar okunamadı; örnek: 1.250,50']],
      'ek-limit',
      true,
    ],
    [
      'a supplementary card without its main card',
      [
        ['click', '#ek-bank'],
        ['type', 'day', '5'],
        ['click', '.ek-diger-head'],
        ['choose', 'kind', 'extra'],
        ['click', '.ek-diger-head'],
      ],
      [['ek-parent', 'Hangi kartın ek kartı?']],
      'ek-parent',
      true,
    ],
    [
      'a day that is no day, a full card number and a zero minimum',
      [
        ['click', '#ek-bank'],
        ['type', 'day', '45'],
        ['click', '.ek-diger-head'],
        ['type', 'min', '0'],
        ['type', 'rate', '-2'],
      ],
      [['ek-day', '1 ile 31 arasında bir gün yaz'], ['ek-rate', 'Oran okunamadı; örnek: 4,25'], ['ek-min', 'Asgari ödeme oranı sıfır olamaz']],
      'ek-day',
      true,
    ],
  ])('%s', async (_name, steps, errors, focused, sectionOpen) => {
    form = await openCardForm();
    for (const [action, key, value] of steps) {
      if (action === 'click') await form.click(key);
      else await form[action](key, value!);
    }
    await form.submit();
    // The page lists errors in page order; the focus follows the error order.
    expect(form.shownErrors()).toEqual(errors);
    expect(form.focusedId()).toBe(focused);
    expect(document.querySelector('.ek-diger.open') !== null).toBe(sectionOpen);
    expect(form.saves).toEqual([]);
  });

  it('adds the card once however often it is submitted, with its profile, and opens its drawer', async () => {
    form = await openCardForm();
    await form.click('#ek-bank'); // Ziraat
    await form.type('day', '12');
    await form.click('.ek-diger-head');
    await form.type('limit', '25.000');
    await form.type('last4', '4111 1111 1111 1234');
    expect(form.el<HTMLInputElement>('#ek-last4').value).toBe('');
    expect(form.shownErrors()).toEqual([['ek-last4', 'Tam kart numarasını istemiyoruz; yalnız son 4 haneyi yaz']]);
    await form.type('last4', '12345678');
    expect(form.el<HTMLInputElement>('#ek-last4').value).toBe('5678');
    expect(form.el('#ek-last4-not').textContent).toBe('Yalnız son 4 haneyi aldık');
    await act(async () => {
      const select = form.el<HTMLSelectElement>('.sahip-secici select');
      select.value = 'mavi-cini';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await act(async () => {
      const f = form.el('form.ek-form');
      f.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
      f.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
    });
    await form.settle();

    const added = newCards(form);
    expect(added).toHaveLength(1);
    const [card] = added;
    const id = card!.account.source_id;
    expect(card).toEqual({
      owner_id: 'mavi-cini',
      account: {
        source_id: id,
        limit: 2_500_000,
        parent_card_id: null,
        tax_profile: 'individual',
        terms: [{ statement_day: 12, due_rule: 'offset_days', due_value: 10, valid_from: null }],
        statements: [],
      },
    });
    expect(form.state().data.labels.get(id)).toEqual({
      name: 'Ziraat Bankası',
      bank_id: 'ziraat',
      bank: 'Ziraat Bankası',
      color: '#E10514',
      last4: '5678',
      gradient: bankGradient('ziraat'),
      updated_at: '2026-11-14',
    });
    expect(form.navigation().katman).toEqual({ type: 'detail', ref: id });
  });

  it('colours the preview by the bank and shows the cut day and next due date', async () => {
    form = await openCardForm();
    await form.click('#ek-bank');
    const ziraat = gradientChoices.find((g) => g.id === 'b-ziraat')!;
    expect(form.el('.ek-color[aria-pressed=true]').getAttribute('aria-label')).toBe(ziraat.name);
    await form.type('day', '5');
    expect(form.el('.ek-preview-foot').textContent).toBe('KesimHer ayın 5\'iSon ödeme16 Kasım');
    expect(form.el('#ek-offset-not').textContent).toBe('Bu ay: 15 Kasım Pazar → 16 Kasım Pazartesi (hafta sonu kaydırıldı)');
    expect(form.el<HTMLSelectElement>('#ek-program').disabled).toBe(false);
  });

  it('offers "Ek kart" only when the shown portfolio has a main card', async () => {
    const noCards: AppState = { portfolio: { ...samplePortfolio(), cards: [] }, labels: sampleLabels };
    form = await openForm({ type: 'add-form', kind: 'card' }, <AddEditLayer />, noCards);
    await form.click('.ek-diger-head');
    expect(form.el<HTMLInputElement>('input[name=ek-seg-kind][value=extra]').disabled).toBe(true);
  });

  it('adds a new profile on Enter without submitting the form, and stores it at once', async () => {
    form = await openCardForm();
    await form.click('.sahip-add');
    await form.type('.sahip-new input', 'Yeni Şirket');
    await act(async () => {
      form.el('.sahip-new input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    });
    await act(async () => {});
    const owners = form.state().data.portfolio.owners ?? [];
    const added = owners.find((o) => o.name === 'Yeni Şirket');
    expect(added).toMatchObject({ color: '#e0457f' });
    expect(form.el<HTMLSelectElement>('.sahip-secici select').value).toBe(added!.id);
    expect(form.shownErrors()).toEqual([]);
    expect(form.saves).toHaveLength(1);
  });
});

// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { cardInstallmentSpec, latestStatement, paidCountFromPayments, remainingInstallments, type Payment } from '../../engine';
import { paidPlanInstallments } from '../../state/paid-installments';
import { detailModel } from '../../views/detail';
import { overviewModel } from '../../views/overview';
import { openForm, type FormDriver } from '../../test-support/form-driver';
import { AddEditLayer } from '../cards/add-edit-layer';

// The forms run on the demo's today, 2026-11-14.
let form: FormDriver;
afterEach(() => form.unmount());

const paidField = () => document.querySelector<HTMLInputElement>('#ek-paid');

async function fillLoan(first: string, count: string) {
  form = await openForm({ type: 'add-form', kind: 'loan' }, <AddEditLayer />);
  await form.click('.ek-banks .ek-bank');
  await form.type('amount', '8.500');
  await form.type('first', first);
  await form.type('count', count);
}

function loanOf(f: FormDriver) {
  const loans = f.state().data.portfolio.loans!;
  return loans[loans.length - 1]!;
}

function newPayments(f: FormDriver, before: number): Payment[] {
  return (f.state().data.portfolio.payments ?? []).slice(before);
}

describe('a loan that started before today', () => {
  it.each([
    // first date, count, typed paid count, expected paid count
    ['2026-03-05', '24', null, 9],
    ['2026-03-05', '24', '4', 4],
    ['2026-03-05', '24', '0', 0],
    ['2025-01-14', '12', null, 12],
  ])('first %s, %s installments, typed %s: %i paid', async (first, count, typed, expected) => {
    await fillLoan(first, count);
    if (typed === null) expect(paidField()!.value).toBe(String(expected));
    else await form.type('paid', typed);
    const before = form.state().data.portfolio.payments?.length ?? 0;
    await form.submit();
    expect(form.shownErrors()).toEqual([]);
    const loan = loanOf(form);
    expect(paidCountFromPayments(loan, form.state().data.portfolio.payments ?? [])).toBe(expected);
    const added = newPayments(form, before);
    expect(added).toHaveLength(expected);
    // Each is an ordinary payment of the installment, dated on its due date.
    for (const p of added) expect(p).toMatchObject({ target_type: 'obligation_item', kind: 'full', amount: 850_000 });
    if (expected > 0) expect(added[0]!.paid_on).toBe(first);
  });

  it('shows the installments due before today until another number is typed', async () => {
    await fillLoan('2026-03-05', '24');
    expect(paidField()!.value).toBe('9');
    await form.type('first', '2026-06-05');
    expect(paidField()!.value).toBe('6');
    await form.type('paid', '2');
    await form.type('first', '2026-03-05');
    expect(paidField()!.value).toBe('2');
  });

  it('refuses more paid installments than the loan has, on the field', async () => {
    await fillLoan('2026-03-05', '24');
    await form.type('paid', '25');
    await form.submit();
    expect(form.shownErrors()).toEqual([['ek-paid', '0 ile 24 arasında bir sayı yaz']]);
    expect(form.saves).toEqual([]);
  });

  it('is not asked about when the first installment is today or later', async () => {
    await fillLoan('2026-11-14', '24');
    expect(paidField()).toBeNull();
  });

  it('in an edit starts at the installments paid, and a lower number reverses the later ones', async () => {
    await fillLoan('2026-03-05', '24');
    await form.submit();
    const id = loanOf(form).id;
    const state = form.state().data;
    form.unmount();
    form = await openForm({ type: 'edit', kind: 'loan', ref: id }, <AddEditLayer />, state);
    expect(paidField()!.value).toBe('9');
    await form.type('paid', '7');
    await form.submit();
    const payments = form.state().data.portfolio.payments ?? [];
    expect(paidCountFromPayments(loanOf(form), payments)).toBe(7);
    expect(payments.filter((p) => p.kind === 'reversal')).toHaveLength(2);
  });
});

describe('plans paid outside a card and debts to people', () => {
  it('stores the paid installments of a plan paid from the bank as payments', async () => {
    form = await openForm({ type: 'add-form', kind: 'installment' }, <AddEditLayer />);
    await form.type('name', 'Koltuk');
    await form.type('amount', '2.500');
    await form.type('count', '6');
    await form.type('first', '2026-09-20');
    // On a card the statements carry the plan: nothing to ask.
    expect(paidField()).toBeNull();
    await form.choose('source', 'bank');
    expect(paidField()!.value).toBe('2');
    const before = form.state().data.portfolio.payments?.length ?? 0;
    await form.submit();
    expect(newPayments(form, before).map((p) => [p.paid_on, p.amount])).toEqual([
      ['2026-09-21', 250_000],
      ['2026-10-20', 250_000],
    ]);
  });

  /**
   * A plan of six installments of ₺2.500 from 20 August, saved on the source
   * option at the place `pick` gives (the last is "Kartsız"), then opened for
   * editing; `saved` looks at the form before it is saved. Gives the plan's id.
   */
  async function editedPlan(pick: (options: HTMLOptionsCollection) => number, saved = () => {}): Promise<string> {
    form = await openForm({ type: 'add-form', kind: 'installment' }, <AddEditLayer />);
    await form.type('name', 'Koltuk');
    await form.type('amount', '2.500');
    await form.type('count', '6');
    await form.type('first', '2026-08-20');
    const options = form.el<HTMLSelectElement>('#ek-source').options;
    await form.choose('source', options[pick(options)]!.value);
    saved();
    await form.submit();
    const plans = form.state().data.portfolio.obligations!;
    const id = plans[plans.length - 1]!.id;
    const state = form.state().data;
    form.unmount();
    form = await openForm({ type: 'edit', kind: 'installment', ref: id }, <AddEditLayer />, state);
    return id;
  }

  it("a plan moved onto a card gives its paid installments up to the card's statements, so no figure counts one twice", async () => {
    // Saved without a card, three installments marked paid (August to October).
    const id = await editedPlan((options) => options.length - 1, () => expect(paidField()!.value).toBe('3'));
    const card = form.el<HTMLSelectElement>('#ek-source').options[0]!.value;
    await form.choose('source', card);
    expect(form.el('.ek-info').textContent).toBe('Ödendi işaretlenen 3 taksit geri alınır: kartın ekstresiyle ödenir.');
    await form.submit();

    const { data, aktif, ctx } = form.state();
    expect(paidPlanInstallments(data, id)).toBe(0);
    const reversals = (data.portfolio.payments ?? []).filter((p) => p.kind === 'reversal' && p.paid_on === ctx.today);
    expect(reversals).toHaveLength(3);
    // The drawer lists the payments as taken back; Ödemeler counts what the card has still to bill.
    expect(detailModel(data, id, ctx)!.history.every((row) => row.muted)).toBe(true);
    const row = overviewModel(aktif, ctx).groups.flatMap((g) => g.rows).find((r) => r.ref === id)!;
    const plan = data.portfolio.obligations!.find((o) => o.id === id)!;
    const main = data.portfolio.cards!.find((c) => c.account.source_id === card)!.account;
    const left = remainingInstallments(cardInstallmentSpec(main, plan)!, latestStatement(main)?.period_end ?? ctx.today);
    expect(row.sub).toBe(`${left} taksit kaldı · ₺2.500/ay`);
  });

  it('a plan moved from one card to another, or off its card, says what follows', async () => {
    await editedPlan(() => 0);
    const [first, second] = [...form.el<HTMLSelectElement>('#ek-source').options].map((o) => [o.value, o.textContent]);
    expect(document.querySelector('.ek-info')).toBeNull();
    const [from, to] = [first![1], second![1]];
    for (const [source, said] of [
      [second![0]!, `Taksit ${from} kartından ${to} kartına geçer: kesilmiş ekstrelerdeki taksitler ${from} kartında kalır, kalanlar yeni kartın ekstresinde sayılır.`],
      ['bank', `Taksit ${from} kartından çıkar: kalan taksitler ayrıca ödenecek olarak görünür.`],
    ] as const) {
      await form.choose('source', source);
      expect(form.el('.ek-info').textContent).toBe(said);
    }
  });

  it("keeps a debt's paid installments in the debt's own unit", async () => {
    form = await openForm({ type: 'add-form', kind: 'personal_debt' }, <AddEditLayer />);
    await form.type('person', 'Ayşe');
    await form.choose('unit', 'XAU_G');
    await form.type('amount', '10');
    await form.choose('vade', 'installments');
    await form.type('inst', '2,5');
    await form.type('count', '4');
    await form.type('first', '2026-10-01');
    expect(paidField()!.value).toBe('2');
    await form.submit();
    const debts = form.state().data.portfolio.personal_debts!;
    expect(debts[debts.length - 1]!.payments.map((p) => [p.item_number, p.paid_on, p.amount])).toEqual([
      [1, '2026-10-01', 2_500],
      [2, '2026-11-01', 2_500],
    ]);
  });
});

// The "Ödendi" form of one item: which options it offers and why some are
// closed, and the payment record one submission makes.

import { formatMoney, makeMarkPaid, makePayment, type IsoDate, type Payment, type PaymentKind } from '../../engine';
import { addDebtPayment, addPayment } from '../../state/mutations';
import type { AppState } from '../../state/store';
import { shortDateText } from '../../text/display-texts';
import { payKindLabels, type PayTarget } from '../../views/pay-target';
import { fullAmountText } from './full-amount-text';
import { foreignDebtNote, readPaidAmount, readPaidOn } from './paid-input';

/** The chosen option; each is its radio's value in the form, "isaret" the one that only marks the item paid. */
export type PayChoice = 'full' | 'min' | 'other' | 'isaret';

export interface PayOptionSpec {
  value: PayChoice;
  title: string;
  /** Empty when the option shows no amount. */
  amount: string;
  /** Why the option cannot be chosen; named as the option's own prop it is spread into. */
  kapali?: string;
}

export interface PayFormModel {
  subtitle: string;
  /** A personal debt kept in another unit: this form records nothing for it. */
  foreignNote: string | null;
  earlyNote: string | null;
  /** "Tamamı" and "Asgari", when shown. */
  amountOptions: PayOptionSpec[];
  /** The card's amount is unknown: offer to enter the statement. */
  offersStatement: boolean;
  /** A cheque or note is paid whole: no other amount. */
  chequeNote: boolean;
  other: PayOptionSpec | null;
  markPaid: PayOptionSpec | null;
  initial: PayChoice;
}

/** What the form lets this item pay before its due date: only a card has a minimum, a cheque or note is paid whole. */
function earlyChoices(card: boolean, wholeOnly: boolean): string {
  if (card) return 'tamamını, asgariyi ya da istediğin kadarını';
  return wholeOnly ? 'tamamını' : 'tamamını ya da istediğin kadarını';
}

export function payFormModel(target: PayTarget, today: IsoDate): PayFormModel {
  const unknown = target.remaining === null;
  const foreign = target.kind === 'personal_debt' && target.unit !== undefined && target.unit !== 'TRY';
  const payable = target.remaining !== null && target.remaining > 0;
  const chequeOrNote = target.kind === 'cheque' || target.kind === 'note';
  const card = target.kind === 'card';
  const min = target.minimum_remaining;
  const minimumAvailable = card && min !== null && min > 0 && min !== target.remaining;
  const due = target.due_date;

  const amountOptions: PayOptionSpec[] = [];
  if (payable) amountOptions.push({ value: 'full', title: 'Tamamı', amount: fullAmountText(target.remaining, target.status) });
  else if (card) {
    const reason = target.remaining === 0 ? 'Bu dönemin kalanı yok' : 'Dönem borcu bilinmiyor; ekstreyi gir';
    amountOptions.push({ value: 'full', title: 'Tamamı', amount: '', kapali: reason });
  }
  if (minimumAvailable) {
    amountOptions.push({ value: 'min', title: 'Asgari', amount: fullAmountText(min, target.minimum_status) });
  } else if (card) {
    const reason =
      min === null ? 'Asgari bilinmiyor; ekstreyi gir' : min === 0 ? 'Asgari ödendi' : 'Asgari kalan borca eşit; Tamamı seçeneğini kullan';
    amountOptions.push({ value: 'min', title: 'Asgari', amount: '', kapali: reason });
  }
  const chequeNote = chequeOrNote && !unknown;

  return {
    subtitle: [payKindLabels[target.kind] ?? '', due ? `Son ödeme ${shortDateText(due, today)}` : ''].filter((part) => part !== '').join(' · '),
    foreignNote: foreign ? foreignDebtNote(target.unit!) : null,
    earlyNote:
      !foreign && due !== null && due > today
        ? `Vadesi ${shortDateText(due, today)}; şimdiden ${earlyChoices(card, chequeNote)} ödeyebilirsin.`
        : null,
    amountOptions,
    offersStatement: card && unknown,
    chequeNote,
    other: chequeNote ? null : { value: 'other', title: unknown ? 'Ödediğim tutar' : 'Kısmi / başka tutar', amount: '' },
    markPaid: unknown ? { value: 'isaret', title: 'Tutarı bilmiyorum, yalnız ödendi işaretle', amount: '' } : null,
    initial: payable ? 'full' : 'other',
  };
}

export interface PayEntry {
  choice: PayChoice;
  amountText: string;
  date: string;
}

export type PaySubmission =
  | { ok: false; message: string }
  | { ok: true; record: Payment; debtId: string | null; change: (state: AppState) => AppState };

/** Reads one submission; `id` is the new payment's id. The first refusal stops it. */
export function submitPay(target: PayTarget, entry: PayEntry, today: IsoDate, id: string): PaySubmission {
  if (target.kind === 'personal_debt' && target.unit !== undefined && target.unit !== 'TRY') {
    // Lira typed into a debt of another unit would be stored as that unit.
    return { ok: false, message: foreignDebtNote(target.unit) };
  }
  const paidOn = readPaidOn(entry.date, today);
  if (!paidOn.ok) return paidOn;
  const base = { id, target_type: target.target_type, target_id: target.target_id, paid_on: paidOn.value };

  if (entry.choice === 'isaret') {
    const record = makeMarkPaid(base);
    return { ok: true, record, debtId: null, change: (state) => addPayment(state, record) };
  }

  let amount: number | null;
  let kind: Exclude<PaymentKind, 'mark_paid' | 'reversal'>;
  if (entry.choice === 'full') [amount, kind] = [target.remaining, 'full'];
  else if (entry.choice === 'min') [amount, kind] = [target.minimum_remaining, 'minimum'];
  else {
    const typed = readPaidAmount(entry.amountText, 'Tutarı yaz');
    if (!typed.ok) return typed;
    amount = typed.value;
    // A bill whose amount changes every month is settled by what was paid for it:
    // the remaining shown is only the recent mean.
    const variableBill = target.kind === 'recurring' && target.label?.degisken === true;
    kind = variableBill ? 'full' : target.remaining !== null && typed.value < target.remaining ? 'partial' : 'other';
  }

  const made = makePayment(base, amount, kind);
  if (!made.ok) return { ok: false, message: made.error === 'zero_payment' ? 'Tutar 0 olamaz' : 'Tutar geçersiz' };
  const record = made.value;
  if (target.kind !== 'personal_debt') return { ok: true, record, debtId: null, change: (state) => addPayment(state, record) };

  // A personal debt reads its own list; the item number ties the payment to its installment.
  const debtPayment = {
    id,
    paid_on: record.paid_on,
    amount: record.amount!,
    ...(target.debt_item_number !== undefined ? { item_number: target.debt_item_number } : {}),
  };
  return { ok: true, record, debtId: target.ref, change: (state) => addDebtPayment(state, target.ref, debtPayment) };
}

/**
 * Said before saving when the amount typed is more than is left: what is
 * left and what goes beyond it, as the foreign-unit form says it. Null while
 * the amount is not above what is left, or either is unknown.
 */
export function overpaymentNote(target: PayTarget, amountText: string): string | null {
  const typed = readPaidAmount(amountText, '');
  if (!typed.ok || target.remaining === null || typed.value <= target.remaining) return null;
  const excess = typed.value - target.remaining;
  const kept = target.kind === 'personal_debt' ? 'alacak olarak görünür' : 'fazla ödeme olarak görünür';
  return `Kalan ${formatMoney(target.remaining, { style: 'full' })}; fazlası (${formatMoney(excess, { style: 'full' })}) ${kept}.`;
}

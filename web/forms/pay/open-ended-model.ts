// Paying into an overdraft account or towards a personal debt without a
// schedule: any amount, any day up to today.

import type { ActiveState } from '../../state/shown-state';
import { formatMoney, overdraftBalanceOn, personalDebtFiguresOf, type AppContext, type IsoDate, type Label, type Unit } from '../../engine';
import { addDebtPayment } from '../../state/mutations';
import { payOverdraft } from '../../state/pay-overdraft';
import type { AppState } from '../../state/store';
import { portfolioFigures } from '../../views/figures';
import { labelName } from '../../views/label-name';
import { foreignDebtNote, readPaidAmount, readPaidOn, type Read } from './paid-input';

export type OpenEndedKind = 'kmh' | 'kisi';

export interface OpenEndedTarget {
  tur: OpenEndedKind;
  refId: string;
  name: string;
  label: Label | undefined;
  /** The balance today, or what is left of the debt, in `unit`. */
  current: number;
  unit: Unit;
}

export function openEndedTarget(state: ActiveState, ctx: AppContext, tur: OpenEndedKind, refId: string): OpenEndedTarget | null {
  const { portfolio, labels } = state;
  const label = labels.get(refId);
  if (tur === 'kmh') {
    const entry = (portfolio.overdrafts ?? []).find((e) => e.account.source_id === refId);
    if (!entry) return null;
    const current = overdraftBalanceOn(entry.account, ctx.today).amount;
    return { tur, refId, name: labelName(labels, refId), label, current, unit: 'TRY' };
  }
  const entry = (portfolio.personal_debts ?? []).find((e) => e.debt.id === refId);
  if (!entry) return null;
  const current = personalDebtFiguresOf(portfolioFigures(portfolio, ctx), entry).view().remaining_unit;
  return { tur, refId, name: labelName(labels, refId, entry.debt.counterparty || refId), label, current, unit: entry.debt.unit };
}

/** A lira amount as the user would type it: 250000 kuruş → "2500", 123450 → "1234,5". */
export function fillText(amount: number): string {
  const kurus = Math.max(0, amount);
  const whole = Math.trunc(kurus / 100);
  const fraction = String(kurus % 100).padStart(2, '0').replace(/0+$/, '');
  return fraction === '' ? String(whole) : `${whole},${fraction}`;
}

/** The amount in its unit, with its minor digits. */
export function currentText(target: OpenEndedTarget): string {
  return formatMoney(target.current, { unit: target.unit, style: 'full' });
}

/**
 * Reads one submission into the change it makes; `id` is the new payment's
 * id. Only lira is typed here, so a debt kept in another unit takes nothing.
 */
export function submitOpenEnded(
  target: OpenEndedTarget,
  entry: { amountText: string; date: string },
  ctx: AppContext,
  id: string,
): Read<(state: AppState) => AppState> {
  if (target.unit !== 'TRY') return { ok: false, message: foreignDebtNote(target.unit) };
  const paidOn = readPaidOn(entry.date, ctx.today);
  if (!paidOn.ok) return paidOn;
  const amount = readPaidAmount(entry.amountText, 'Ödediğin tutarı yaz');
  if (!amount.ok) return amount;
  const paid_on: IsoDate = paidOn.value;
  if (target.tur === 'kmh') return { ok: true, value: (state) => payOverdraft(state, target.refId, paid_on, amount.value, ctx, id) };
  return { ok: true, value: (state) => addDebtPayment(state, target.refId, { id, paid_on, amount: amount.value }) };
}

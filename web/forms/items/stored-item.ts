// The stored entry and label an edit form starts from.

import type { VisibleState } from '../../state/shown-state';
import type { Loan, Obligation, OverdraftEntry, PersonalDebtEntry } from '../../engine';
import type { Label } from '../../state/item-label';

export function storedObligation(data: VisibleState, id: string): Obligation | undefined {
  return data.portfolio.obligations?.find((o) => o.id === id);
}

export function storedLoan(data: VisibleState, id: string): Loan | undefined {
  return data.portfolio.loans?.find((l) => l.id === id);
}

export function storedOverdraft(data: VisibleState, id: string): OverdraftEntry | undefined {
  return data.portfolio.overdrafts?.find((o) => o.account.source_id === id);
}

export function storedDebt(data: VisibleState, id: string): PersonalDebtEntry | undefined {
  return data.portfolio.personal_debts?.find((d) => d.debt.id === id);
}

export function storedLabel(data: VisibleState, id: string): Partial<Label> {
  return data.labels.get(id) ?? {};
}

// The state every screen starts from: items in the trash removed and overdraft
// charge terms brought to the defaults of their frequency.

import { defaultOverdraftTerms, type OverdraftEntry, type OverdraftTerms } from '../engine';
import type { VisibleState } from './shown-state';
import type { AppState } from './store';
import { withoutTrashed } from './trash';

/** `data`: the one place a state is marked visible. */
export function visibleState(state: AppState): VisibleState {
  let portfolio = state.portfolio;
  for (const label of state.labels.values()) {
    if (label.silindi) {
      portfolio = withoutTrashed(state);
      break;
    }
  }
  const overdrafts = portfolio.overdrafts;
  // The screens offer only the default charge days of each frequency, so terms
  // that arrived with other days are read as the defaults.
  if (overdrafts?.some(hasNonDefaultTerms)) {
    portfolio = { ...portfolio, overdrafts: overdrafts.map((e) => (hasNonDefaultTerms(e) ? withDefaultTerms(e) : e)) };
  }
  return (portfolio === state.portfolio ? state : { ...state, portfolio }) as VisibleState;
}

function isDefault(row: OverdraftTerms): boolean {
  const d = defaultOverdraftTerms(row.charge_frequency, row.valid_from);
  return row.charge_day === d.charge_day && (row.anchor_month ?? null) === d.anchor_month;
}

function hasNonDefaultTerms(entry: OverdraftEntry): boolean {
  return entry.account.terms.some((row) => !isDefault(row));
}

function withDefaultTerms(entry: OverdraftEntry): OverdraftEntry {
  const terms = entry.account.terms.map((row) => defaultOverdraftTerms(row.charge_frequency, row.valid_from));
  return { ...entry, account: { ...entry.account, terms } };
}

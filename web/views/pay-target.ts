// What a pay dialog pays: the item behind an item key, with what is still due
// on it and the target a payment of it must carry.

import type { ActiveState } from '../state/shown-state';
import {
  addMonths,
  cardFiguresOf,
  itemIdOf,
  monthOf,
  parseItemRef,
  personalDebtFiguresOf,
  statementTargetId,
  targetTypeOf,
  type AmountStatus,
  type AppContext,
  type IsoDate,
  type IsoMonth,
  type ItemRef,
  type TargetType,
  type Unit,
} from '../engine';
import type { Label } from '../state/item-label';
import type { AppState } from '../state/store';
import { portfolioFigures } from './figures/portfolio-figures';
import { monthTotalsOf } from './figures/month-selectors';
import { unitTextOf } from './day-rows';

export interface PayTarget {
  item_ref: string;
  /** The item's id. */
  ref: string;
  kind: string;
  name: string;
  label?: Label;
  due_date: IsoDate | null;
  status: AmountStatus;
  remaining: number | null;
  minimum_remaining: number | null;
  minimum_status: AmountStatus;
  target_type: TargetType;
  target_id: string;
  /** Personal debts: the debt's own unit. */
  unit?: Unit;
  /** Debts kept in dollars, euros or gold: what is left in that unit ("1.775,45 USD"). */
  unitText?: string;
  /** Personal-debt installments: the installment number. */
  debt_item_number?: number;
}

/** The kind word a pay dialog shows. */
export const payKindLabels: Readonly<Record<string, string>> = Object.freeze({
  card: 'Kart',
  loan: 'Taksit',
  installment: 'Taksit',
  recurring: 'Düzenli ödeme',
  cheque: 'Çek',
  note: 'Senet',
  overdraft: 'KMH faizi',
  personal_debt: 'Kişiye borç',
});

export function payTargetOf(state: ActiveState, ctx: AppContext, itemRef: string): PayTarget | null {
  let ref: ItemRef;
  try {
    ref = parseItemRef(itemRef);
  } catch {
    return null;
  }
  const { portfolio } = state;
  // The figures kept for this state: the screens have usually worked them out already.
  const pass = portfolioFigures(portfolio, ctx);

  if (ref.kind === 'card') {
    const entry = (portfolio.cards ?? []).find((c) => c.account.source_id === ref.source_id);
    if (!entry) return null;
    const figures = cardFiguresOf(pass, entry);
    const card = figures.card;
    const item = figures.periodItem(ref.period);
    const statement = item.basis === 'statement' ? card.statements.find((s) => s.id === item.statement_id) : undefined;
    return {
      ...named(state, ref.source_id),
      item_ref: itemRef,
      kind: 'card',
      due_date: item.due_date,
      status: item.status,
      remaining: item.remaining,
      minimum_remaining: item.minimum_remaining,
      minimum_status: item.minimum_status,
      target_type: 'statement',
      target_id: statement ? statementTargetId(card, statement) : item.item_id,
    };
  }

  for (const month of searchMonths(ref, ctx.today)) {
    const part = monthTotalsOf(pass, month).parts.find((p) => p.item_ref === itemRef);
    if (!part) continue;
    const debt = part.kind === 'personal_debt' ? (portfolio.personal_debts ?? []).find((d) => d.debt.id === part.ref) : undefined;
    const unitText = debt ? unitTextOf(personalDebtFiguresOf(pass, debt), itemRef, false) : undefined;
    return {
      ...named(state, part.ref),
      item_ref: itemRef,
      kind: part.kind,
      due_date: part.due_date,
      status: part.status,
      remaining: part.remaining,
      minimum_remaining: null,
      minimum_status: 'unknown',
      target_type: targetTypeOf(ref),
      target_id: itemIdOf(ref),
      ...(debt ? { unit: debt.debt.unit } : {}),
      ...(unitText ? { unitText } : {}),
      ...(debt && ref.kind === 'installment' ? { debt_item_number: ref.number } : {}),
    };
  }
  return null;
}

/** The months whose parts may hold the item, most likely first. */
function searchMonths(ref: Exclude<ItemRef, { kind: 'card' }>, today: IsoDate): IsoMonth[] {
  if (ref.kind === 'installment') {
    const first = addMonths(monthOf(today), -4);
    return Array.from({ length: 18 }, (_, i) => addMonths(first, i));
  }
  const month = monthOf(ref.kind === 'recurring' ? ref.original_date : ref.charge_date);
  return [month, addMonths(month, 1), addMonths(month, -1)];
}

function named(state: AppState, id: string): { ref: string; name: string; label?: Label } {
  const label = state.labels.get(id);
  return label ? { ref: id, name: label.name || id, label } : { ref: id, name: id };
}

// The Cards screen's table: every main card with its next statement, the due
// date that statement brings and how many days a spend made today waits until
// then, grouped by the week of the month the card is cut in. The cards that
// give the longest wait are marked best.

import type { ActiveState } from '../../state/shown-state';
import {
  bankChip,
  cardFiguresOf,
  cardLimitUsage,
  daysBetween,
  dueDateFor,
  dueRuleForMonth,
  isSupplementaryCard,
  monthOf,
  nextStatementDate,
  parseIsoDate,
  termsForMonth,
  type AppContext,
  type CalcContext,
  type CardAccount,
  type IsoDate,
} from '../../engine';
import type { Label } from '../../state/item-label';
import { ownerNameOf } from '../../state/profiles';
import { possessiveSuffix } from '../../text/possessive-suffix';
import { amountText, shortDateText } from '../../text/display-texts';
import { cardPaymentsOf, portfolioFigures, ownersOf } from '../../views/figures';
import { labelName } from '../../views/label-name';
import { selector } from '../../state/selector';
import { unarchivedPortfolio } from '../../views/shown-state-selectors';

export interface StatementDayGroup {
  id: string;
  title: string;
  from: number;
  to: number;
}

export const STATEMENT_DAY_GROUPS: readonly StatementDayGroup[] = Object.freeze([
  { id: '1', title: "Ayın 1-7'si arası kesim", from: 1, to: 7 },
  { id: '2', title: "Ayın 8-14'ü arası kesim", from: 8, to: 14 },
  { id: '3', title: "Ayın 15-21'i arası kesim", from: 15, to: 21 },
  { id: '4', title: "Ayın 22-31'i arası kesim", from: 22, to: 31 },
]);

export const MISSING_CUT_GROUP = { id: 'eksik', title: 'Kesim günü eksik' } as const;

export interface CutRow {
  ref: string;
  bank: string;
  name: string;
  owner: string;
  label: Label | undefined;
  inactive: boolean;
  /** The statement day of the month, or null when it cannot be told. */
  cutDay: number | null;
  nextStatement: IsoDate | null;
  due: string | null;
  days: number | null;
  limit: string;
  debt: string;
  best: boolean;
}

export interface CutGroup {
  id: string;
  title: string;
  rows: CutRow[];
}

/** "Ayın 3'ü", "Ayın 26'sı". */
export function cutDayText(day: number): string {
  return `Ayın ${day}${possessiveSuffix(day)}`;
}

function dueAfter(card: CardAccount, statement: IsoDate | null, context: CalcContext): IsoDate | null {
  if (statement === null) return null;
  const rule = dueRuleForMonth(card, monthOf(statement));
  if (rule === null) return null;
  try {
    return dueDateFor(rule, { statement_date: statement }, context);
  } catch {
    // A stored rule the engine cannot apply gives no due date rather than no table.
    return null;
  }
}

/** The statement day of the terms in force this month, else the day of the next statement. */
function cutDayOf(card: CardAccount, today: IsoDate, nextStatement: IsoDate | null): number | null {
  const day = termsForMonth(card, monthOf(today))?.statement_day ?? (nextStatement === null ? null : parseIsoDate(nextStatement).d);
  return day !== null && Number.isInteger(day) && day >= 1 && day <= 31 ? day : null;
}

export function cutGroups(state: ActiveState, ctx: AppContext): CutGroup[] {
  const portfolio = unarchivedPortfolio(state);
  const pass = portfolioFigures(portfolio, ctx);
  const { context } = pass;
  const { today } = context;
  const entries = portfolio.cards ?? [];
  const cards = entries.map((entry) => cardFiguresOf(pass, entry).card);
  const payments = cardPaymentsOf(pass);
  const owners = ownersOf(portfolio);

  const rows: CutRow[] = [];
  cards.forEach((card) => {
    if (isSupplementaryCard(card)) return;
    const id = card.source_id;
    const label = state.labels.get(id);
    const name = labelName(state.labels, id);
    const nextStatement = nextStatementDate(card, today);
    const due = dueAfter(card, nextStatement, context);
    const usage = cardLimitUsage(card, context, payments, cards);
    rows.push({
      ref: id,
      bank: bankChip(label, name),
      name,
      owner: ownerNameOf(portfolio, id, owners),
      label,
      inactive: card.inactive === true,
      cutDay: cutDayOf(card, today, nextStatement),
      nextStatement,
      due: due === null ? null : shortDateText(due, today),
      days: due === null ? null : daysBetween(today, due),
      limit: usage.limit === null ? 'Limit eksik' : amountText(usage.limit, 'exact'),
      debt: usage.debt === null ? 'Borç eksik' : amountText(usage.debt, usage.status),
      best: false,
    });
  });

  const longest = Math.max(-Infinity, ...rows.filter((row) => !row.inactive && row.days !== null).map((row) => row.days!));
  for (const row of rows) row.best = !row.inactive && row.days === longest;

  const groups: CutGroup[] = STATEMENT_DAY_GROUPS.map((group) => ({
    id: group.id,
    title: group.title,
    // Sorting is stable: cards cut on the same day keep their portfolio order.
    rows: rows.filter((row) => row.cutDay !== null && row.cutDay >= group.from && row.cutDay <= group.to).sort((a, b) => a.cutDay! - b.cutDay!),
  }));
  groups.push({ ...MISSING_CUT_GROUP, rows: rows.filter((row) => row.cutDay === null) });
  return groups.filter((group) => group.rows.length > 0);
}

/** The cut groups of a state on a day, the same ones for as long as the state and the day are. */
export const cutGroupsOf = selector('card cut groups', {
  inputs: (state: ActiveState, ctx: AppContext) => [state, ctx.today, ctx.rules] as const,
  compute: ([state, today, rules]) => cutGroups(state, { today, rules }),
});

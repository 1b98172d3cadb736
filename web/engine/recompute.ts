// One pass of figures over a portfolio. Totals, the projection and the due
// list each ask for the same items month after month: a card period is looked
// at by four months of minimums, a loan's schedule and an obligation's
// occurrences by every month. A Recompute works each of them out once, and
// keeps the payments indexed by the item they are aimed at, so the cost of a
// pass grows with the portfolio rather than with items times payments.
//
// A Recompute lives for one call, or, when the caller passes a context built
// by calcContext for this very portfolio, as long as that context: the
// figures of one state are then worked out once for every call made with it.

import { calcContext, paymentsOf, portfolioOfContext } from './calc-context';
import type { AppContext, CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { itemIdOf } from './item-id';
import type { LoanState } from './loans';
import { loanSchedule, withPaidCount } from './loans';
import type { MonthPart, PaymentsFor } from './month-parts';
import { cardParts, occurrenceHorizon } from './month-parts';
import type { Occurrence } from './obligations';
import { obligationOccurrences } from './obligations';
import type { Payment } from './payments';
import type { PersonalDebtView } from './personal-debts';
import { personalDebtState } from './personal-debts';
import type { CardAccount, CardEntry, Loan, Obligation, PersonalDebtEntry, Portfolio } from './portfolio';
import { cardPeriodItemId, isSupplementaryCard, preparedStatements, statementTargetId } from './card-statements';
import type { CardPeriodItem } from './card-period';
import { cardPeriodItem } from './card-period';
import { effectiveCard } from './effective-card';

const NO_PAYMENTS: readonly Payment[] = Object.freeze([]);

export interface LoanFigures {
  state: LoanState;
  paid_count: number;
}

export class Recompute {
  readonly context: CalcContext;
  readonly payments: readonly Payment[];
  private readonly byTarget = new Map<string, Payment[]>();
  private readonly cardIds: Set<string>;
  private readonly effective = new Map<CardEntry, CardAccount>();
  private readonly statementPayments = new Map<CardAccount, { targets: Set<string>; payments: readonly Payment[] }>();
  private readonly periodItems = new Map<CardAccount, Map<IsoMonth, CardPeriodItem>>();
  private readonly loans = new Map<Loan, LoanFigures>();
  private readonly occurrences = new Map<Obligation, Map<IsoMonth, Occurrence[]>>();
  private readonly debtViews = new Map<PersonalDebtEntry, PersonalDebtView>();
  private horizon: IsoDate | null;

  // `lastMonth` is the last month whose parts will be asked for; occurrences
  // are generated once up to it.
  constructor(
    readonly portfolio: Portfolio,
    readonly app: AppContext,
    lastMonth: IsoMonth | null = null,
  ) {
    this.context = portfolioOfContext(app) === portfolio ? (app as CalcContext) : calcContext(portfolio, app);
    this.payments = paymentsOf(portfolio);
    for (const payment of this.payments) {
      const list = this.byTarget.get(payment.target_id);
      if (list) list.push(payment);
      else this.byTarget.set(payment.target_id, [payment]);
    }
    this.cardIds = new Set((portfolio.cards ?? []).map((entry) => entry.account.source_id));
    this.horizon = lastMonth === null ? null : occurrenceHorizon(lastMonth);
  }

  // Occurrences are generated afresh when a later month is asked for.
  cover(lastMonth: IsoMonth | null): void {
    const until = lastMonth === null ? null : occurrenceHorizon(lastMonth);
    if (until !== null && (this.horizon === null || until > this.horizon)) {
      this.horizon = until;
      this.occurrences.clear();
    }
  }

  readonly paymentsFor: PaymentsFor = (targetId) => this.byTarget.get(targetId) ?? NO_PAYMENTS;

  isCardSource(sourceId: string | null | undefined): boolean {
    return sourceId != null && this.cardIds.has(sourceId);
  }

  effectiveCard(entry: CardEntry): CardAccount {
    let card = this.effective.get(entry);
    if (!card) {
      card = effectiveCard(this.portfolio, entry);
      // Every calculation on a main card starts by checking its statements;
      // a supplementary card's are never read.
      if (!isSupplementaryCard(card)) card = { ...card, statements: preparedStatements(card) };
      this.effective.set(entry, card);
    }
    return card;
  }

  // The payments aimed at the card's statements: all that its statement views
  // and overpayment credits read.
  cardStatementPayments(card: CardAccount): readonly Payment[] {
    return this.statementFigures(card).payments;
  }

  private statementFigures(card: CardAccount): { targets: Set<string>; payments: readonly Payment[] } {
    let held = this.statementPayments.get(card);
    if (!held) {
      const targets = new Set(card.statements.map((statement) => statementTargetId(card, statement)));
      // Frozen: the card functions may then keep what they work out from it.
      held = { targets, payments: Object.freeze([...targets].flatMap((target) => this.paymentsFor(target))) };
      this.statementPayments.set(card, held);
    }
    return held;
  }

  periodItem(card: CardAccount, period: IsoMonth): CardPeriodItem {
    let ofCard = this.periodItems.get(card);
    if (!ofCard) {
      ofCard = new Map();
      this.periodItems.set(card, ofCard);
    }
    let item = ofCard.get(period);
    if (!item) {
      const figures = this.statementFigures(card);
      const target = cardPeriodItemId(card.source_id, period);
      const own = figures.targets.has(target) ? NO_PAYMENTS : this.paymentsFor(target);
      const payments = own.length === 0 ? figures.payments : [...figures.payments, ...own];
      item = cardPeriodItem(card, period, this.context, payments);
      ofCard.set(period, item);
    }
    return item;
  }

  cardParts(entry: CardEntry, month: IsoMonth): MonthPart[] {
    const card = this.effectiveCard(entry);
    return cardParts(card, month, this.context, this.cardStatementPayments(card), (period) => this.periodItem(card, period));
  }

  // The loan's schedule with its paid count derived from the payments aimed
  // at its installments.
  loan(loan: Loan): LoanFigures {
    let figures = this.loans.get(loan);
    if (!figures) {
      let counted = loan;
      if (loan.paid_count === undefined || loan.paid_count === null) {
        const aimed: Payment[] = [];
        for (let n = 1; n <= loan.count; n++) {
          aimed.push(...this.paymentsFor(itemIdOf({ kind: 'installment', obligation_id: loan.id, number: n })));
        }
        counted = withPaidCount(loan, aimed);
      }
      figures = { state: loanSchedule(counted, this.context), paid_count: counted.paid_count ?? 0 };
      this.loans.set(loan, figures);
    }
    return figures;
  }

  // The occurrences that fall due in the month.
  occurrencesIn(obligation: Obligation, month: IsoMonth): readonly Occurrence[] {
    const until = occurrenceHorizon(month);
    // A bill without a first date gives a placeholder for the month asked;
    // beyond the horizon nothing was generated.
    if (obligation.first_date == null || this.horizon === null || until > this.horizon) {
      return obligationOccurrences(obligation, until, this.context, this.context.custom_holidays, month).filter(
        (occurrence) => occurrence.month === month,
      );
    }
    let byMonth = this.occurrences.get(obligation);
    if (!byMonth) {
      byMonth = new Map();
      for (const occurrence of obligationOccurrences(obligation, this.horizon, this.context, this.context.custom_holidays)) {
        const list = byMonth.get(occurrence.month);
        if (list) list.push(occurrence);
        else byMonth.set(occurrence.month, [occurrence]);
      }
      this.occurrences.set(obligation, byMonth);
    }
    return byMonth.get(month) ?? [];
  }

  debtView(entry: PersonalDebtEntry): PersonalDebtView {
    let view = this.debtViews.get(entry);
    if (!view) {
      view = personalDebtState(entry, this.portfolio, this.context);
      this.debtViews.set(entry, view);
    }
    return view;
  }
}

const kept = new WeakMap<AppContext, Recompute>();

// The Recompute of a call: the one kept with the context when the context was
// built for this portfolio, else a fresh one.
export function recomputeFor(portfolio: Portfolio, app: AppContext, lastMonth: IsoMonth | null = null): Recompute {
  if (portfolioOfContext(app) !== portfolio) return new Recompute(portfolio, app, lastMonth);
  let run = kept.get(app);
  if (run) run.cover(lastMonth);
  else {
    run = new Recompute(portfolio, app, lastMonth);
    kept.set(app, run);
  }
  return run;
}

// The figures of one item, worked out as they are asked for: a card's
// effective card and period items, a loan's schedule, an obligation's
// occurrences, a personal debt's view, and each kind's parts of a month.
// One object holds them for the inputs it was made from (the item, the
// items it draws on, the context) and the payments it reads through
// `paymentsFor`; whoever made it decides how long those stay the same (one
// call of the engine, or the figures layer above it while the item is
// unchanged).

import type { CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addDays, addMonths, monthOf } from './dates';
import type { PortfolioItem, PortfolioLinks } from './item-inputs';
import { chargedToCard, supplementariesOf } from './item-inputs';
import type { LoanState } from './loans';
import { leadingPaidCount, loanSchedule } from './loans';
import type { MonthPart, PaymentsFor } from './month-parts';
import { beforeOverdraftHistory, cardParts, loanParts, occurrenceHorizon, occurrenceParts, overdraftPart, partSettled, personalDebtMonthParts, reflectedPart } from './month-parts';
import type { Occurrence } from './obligations';
import { END_OF_TIME, obligationOccurrences, obligationOccurrencesFrom, occurrenceCount } from './obligations';
import type { Payment } from './payments';
import type { PersonalDebtView } from './personal-debts';
import { personalDebtState } from './personal-debts';
import type { CardAccount, CardEntry, FxRate, Loan, Obligation, OverdraftEntry, PersonalDebtEntry, Portfolio } from './portfolio';
import { cardPeriodItemId, isSupplementaryCard, preparedStatements, statementTargetId } from './card-statements';
import type { CardPeriodItem } from './card-period';
import { cardPeriodItem } from './card-period';
import type { OverpaymentCredit } from './card-credits';
import { overpaymentCredits } from './card-credits';
import type { CardDebt } from './card-debt';
import { cardDebt } from './card-debt';
import { effectiveCardOf } from './effective-card';

const NO_PAYMENTS: readonly Payment[] = Object.freeze([]);

export interface LoanFigures {
  state: LoanState;
  paid_count: number;
}

export abstract class ItemFigures {
  private readonly parts = new Map<IsoMonth, readonly MonthPart[]>();
  private readonly paid = new Map<MonthPart, boolean>();

  constructor(
    readonly item: PortfolioItem,
    readonly context: CalcContext,
    /** The payments aimed at a target: every payment the figures read comes through here. */
    readonly paymentsFor: PaymentsFor,
  ) {}

  protected abstract makeParts(month: IsoMonth, horizon: IsoDate | null): MonthPart[];

  /** The item's parts of the month; `horizon` is how far the caller will ask. */
  partsIn(month: IsoMonth, horizon: IsoDate | null): readonly MonthPart[] {
    let parts = this.parts.get(month);
    if (!parts) {
      parts = Object.freeze(this.makeParts(month, horizon));
      this.parts.set(month, parts);
    }
    return parts;
  }

  /** Whether nothing of one of the item's parts is left to pay. */
  partPaid(part: MonthPart): boolean {
    let paid = this.paid.get(part);
    if (paid === undefined) {
      paid = partSettled(part, this.paymentsFor);
      this.paid.set(part, paid);
    }
    return paid;
  }
}

// ---- Cards ----

export class CardFigures extends ItemFigures {
  /** The effective card; a main card's statements checked and in order. */
  readonly card: CardAccount;
  private statementHeld: { targets: Set<string>; payments: readonly Payment[] } | null = null;
  private limitHeld: readonly Payment[] | null = null;
  private creditsHeld: readonly OverpaymentCredit[] | null = null;
  private debtHeld: CardDebt | null = null;
  private readonly periods = new Map<IsoMonth, CardPeriodItem>();

  constructor(
    readonly entry: CardEntry,
    /** Plans charged to the card or to its supplementary cards. */
    readonly linked: readonly Obligation[],
    supplementaries: readonly CardEntry[],
    context: CalcContext,
    paymentsFor: PaymentsFor,
  ) {
    super({ kind: 'card', entry }, context, paymentsFor);
    let card = effectiveCardOf(entry, supplementaries, linked);
    // Every calculation on a main card starts by checking its statements;
    // a supplementary card's are never read.
    if (!isSupplementaryCard(card)) card = { ...card, statements: preparedStatements(card) };
    this.card = card;
  }

  private statementFigures(): { targets: Set<string>; payments: readonly Payment[] } {
    if (!this.statementHeld) {
      const card = this.card;
      const targets = new Set(card.statements.map((statement) => statementTargetId(card, statement)));
      // Frozen: the card functions may then keep what they work out from it.
      const payments = Object.freeze([...targets].flatMap((target) => this.paymentsFor(target)));
      this.statementHeld = { targets, payments };
    }
    return this.statementHeld;
  }

  /** The payments aimed at the card's statements: all its statement views and overpayment credits read. */
  statementPayments(): readonly Payment[] {
    return this.statementFigures().payments;
  }

  /** Those and the payments of the periods from last month to two months ahead: all its limit usage reads. */
  limitPayments(): readonly Payment[] {
    if (!this.limitHeld) {
      const { targets, payments } = this.statementFigures();
      const month = monthOf(this.context.today);
      const around = new Set<string>();
      for (let k = -1; k <= 2; k++) {
        const target = cardPeriodItemId(this.card.source_id, addMonths(month, k));
        if (!targets.has(target)) around.add(target);
      }
      this.limitHeld = Object.freeze([...payments, ...[...around].flatMap((target) => this.paymentsFor(target))]);
    }
    return this.limitHeld;
  }

  /** The overpayment credits of the card's statements. */
  credits(): readonly OverpaymentCredit[] {
    return (this.creditsHeld ??= Object.freeze(overpaymentCredits(this.card, this.statementPayments())));
  }

  /** What is owed on the card today (see `cardDebt`). */
  debt(): CardDebt {
    return (this.debtHeld ??= cardDebt(this.card, this.context, this.statementPayments(), this.credits(), () => this.limitPayments()));
  }

  periodItem(period: IsoMonth): CardPeriodItem {
    let item = this.periods.get(period);
    if (!item) {
      const figures = this.statementFigures();
      const target = cardPeriodItemId(this.card.source_id, period);
      const own = figures.targets.has(target) ? NO_PAYMENTS : this.paymentsFor(target);
      const payments = own.length === 0 ? figures.payments : [...figures.payments, ...own];
      item = cardPeriodItem(this.card, period, this.context, payments, this.credits());
      this.periods.set(period, item);
    }
    return item;
  }

  protected makeParts(month: IsoMonth): MonthPart[] {
    return cardParts(this.card, month, this.context, this.statementPayments(), (period) => this.periodItem(period));
  }
}

// ---- Overdrafts ----

export class OverdraftFigures extends ItemFigures {
  constructor(
    readonly entry: OverdraftEntry,
    context: CalcContext,
    paymentsFor: PaymentsFor,
  ) {
    super({ kind: 'overdraft', entry }, context, paymentsFor);
  }

  protected makeParts(month: IsoMonth): MonthPart[] {
    return beforeOverdraftHistory(this.entry, month) ? [] : [overdraftPart(this.entry, month, this.context, this.paymentsFor)];
  }
}

// ---- Loans ----

export class LoanItemFigures extends ItemFigures {
  private held: LoanFigures | null = null;

  constructor(
    readonly entry: Loan,
    context: CalcContext,
    paymentsFor: PaymentsFor,
  ) {
    super({ kind: 'loan', entry }, context, paymentsFor);
  }

  /**
   * The schedule, with the paid count derived from the payments aimed at the
   * installments: those of the leading paid run and of the first one left
   * open, all that the count depends on.
   */
  figures(): LoanFigures {
    if (!this.held) {
      const loan = this.entry;
      const counted =
        loan.paid_count === undefined || loan.paid_count === null ? { ...loan, paid_count: leadingPaidCount(loan, this.paymentsFor) } : loan;
      this.held = { state: loanSchedule(counted, this.context), paid_count: counted.paid_count ?? 0 };
    }
    return this.held;
  }

  protected makeParts(month: IsoMonth): MonthPart[] {
    const { state, paid_count } = this.figures();
    return loanParts(this.entry, state, paid_count, month, this.paymentsFor);
  }
}

// ---- Obligations ----

export class ObligationFigures extends ItemFigures {
  // The occurrences by the month they fall due in: every month from `from`
  // on whose occurrences all have original dates up to `horizon`.
  private from: IsoMonth | null = null;
  private horizon: IsoDate | null = null;
  private byMonth = new Map<IsoMonth, Occurrence[]>();
  private all: readonly Occurrence[] | null = null;

  constructor(
    readonly entry: Obligation,
    /** Charged to a card of the portfolio: its money is inside the card's statements. */
    readonly onCard: boolean,
    context: CalcContext,
    paymentsFor: PaymentsFor,
  ) {
    super({ kind: 'obligation', entry }, context, paymentsFor);
  }

  /** Every occurrence there will ever be (at most the count or 1200). */
  allOccurrences(): readonly Occurrence[] {
    this.all ??= Object.freeze(obligationOccurrences(this.entry, END_OF_TIME, this.context, this.context.custom_holidays));
    return this.all;
  }

  /**
   * The occurrences that fall due in the month. A plan, cheque or note,
   * whose occurrences end, has them all generated once, as what is left of
   * it reads them all; a bill's are generated from the earliest month asked
   * for up to the furthest, or `horizon` when that is further.
   */
  occurrencesIn(month: IsoMonth, horizon: IsoDate | null): readonly Occurrence[] {
    const obligation = this.entry;
    const until = occurrenceHorizon(month);
    // A bill without a first date gives a placeholder for the month asked.
    if (obligation.first_date == null) {
      return obligationOccurrences(obligation, until, this.context, this.context.custom_holidays, month).filter(
        (occurrence) => occurrence.month === month,
      );
    }
    if (this.from === null || month < this.from || until > this.horizon!) {
      if (this.all !== null || endsAtLast(obligation)) {
        this.byMonth = byMonthOf(this.allOccurrences());
        this.from = FIRST_MONTH;
        this.horizon = END_OF_TIME;
      } else {
        let furthest = this.horizon ?? until;
        for (const last of [until, horizon]) if (last !== null && last > furthest) furthest = last;
        this.extendBill(this.from === null || month < this.from ? month : this.from, furthest);
      }
    }
    return this.byMonth.get(month) ?? [];
  }

  // A bill's months from `from` on, with every occurrence up to `until`.
  // Only what is not held yet is generated: months walked one at a time, in
  // either direction, cost their own occurrences rather than all of those
  // from the earliest month again.
  private extendBill(from: IsoMonth, until: IsoDate): void {
    const obligation = this.entry;
    const { context } = this;
    if (this.from === null || this.horizon === null) {
      this.byMonth = byMonthOf(obligationOccurrencesFrom(obligation, from, until, context, context.custom_holidays));
      this.from = from;
      this.horizon = until;
      return;
    }
    if (until > this.horizon) {
      // An occurrence dated past the held horizon falls due in its month or later.
      const held = this.horizon;
      const later = obligationOccurrencesFrom(obligation, monthOf(held), until, context, context.custom_holidays);
      addByMonth(this.byMonth, later.filter((occurrence) => occurrence.original_date! > held));
      this.horizon = until;
    }
    if (from < this.from) {
      // The months before those held: their occurrences are all dated before the first held month.
      const held = this.from;
      const earlier = obligationOccurrencesFrom(obligation, from, addDays(`${held}-01`, -1), context, context.custom_holidays);
      addByMonth(this.byMonth, earlier.filter((occurrence) => occurrence.month < held));
      this.from = from;
    }
  }

  protected makeParts(month: IsoMonth, horizon: IsoDate | null): MonthPart[] {
    if (this.onCard) return [reflectedPart(this.entry)];
    return occurrenceParts(this.entry, this.occurrencesIn(month, horizon), this.paymentsFor);
  }
}

// Occurrences by the month they fall due in, in their order.
function byMonthOf(occurrences: readonly Occurrence[]): Map<IsoMonth, Occurrence[]> {
  const byMonth = new Map<IsoMonth, Occurrence[]>();
  addByMonth(byMonth, occurrences);
  return byMonth;
}

// Adds occurrences after those of their month already held.
function addByMonth(byMonth: Map<IsoMonth, Occurrence[]>, occurrences: readonly Occurrence[]): void {
  for (const occurrence of occurrences) {
    const list = byMonth.get(occurrence.month);
    if (list) list.push(occurrence);
    else byMonth.set(occurrence.month, [occurrence]);
  }
}

// Before any month a schedule can reach.
const FIRST_MONTH: IsoMonth = '0000-01';

// A plan, cheque or note with a count or an end date.
function endsAtLast(obligation: Obligation): boolean {
  return obligation.kind !== 'recurring' && (occurrenceCount(obligation) !== null || obligation.end_date != null);
}

// ---- Personal debts ----

export class PersonalDebtFigures extends ItemFigures {
  private held: PersonalDebtView | null = null;

  constructor(
    readonly entry: PersonalDebtEntry,
    /** The portfolio's exchange rates, which a debt in another currency is valued at. */
    readonly fxRates: readonly FxRate[],
    context: CalcContext,
    paymentsFor: PaymentsFor,
  ) {
    super({ kind: 'personal_debt', entry }, context, paymentsFor);
  }

  view(): PersonalDebtView {
    this.held ??= personalDebtState(this.entry, { fx_rates: this.fxRates }, this.context);
    return this.held;
  }

  protected makeParts(month: IsoMonth): MonthPart[] {
    return personalDebtMonthParts(this.view(), month, { fx_rates: this.fxRates }, this.context);
  }
}

// ---- Made from an item ----

/**
 * The figures of an item of the portfolio whose links these are; every
 * payment they read comes through `paymentsFor`.
 */
export function figuresOfItem(
  item: PortfolioItem,
  links: PortfolioLinks,
  portfolio: Portfolio,
  context: CalcContext,
  paymentsFor: PaymentsFor,
): ItemFigures {
  switch (item.kind) {
    case 'card': {
      const id = item.entry.account.source_id;
      return new CardFigures(item.entry, chargedToCard(links, id), supplementariesOf(links, id), context, paymentsFor);
    }
    case 'overdraft':
      return new OverdraftFigures(item.entry, context, paymentsFor);
    case 'loan':
      return new LoanItemFigures(item.entry, context, paymentsFor);
    case 'obligation':
      return new ObligationFigures(item.entry, isCardOf(links, item.entry.source_id), context, paymentsFor);
    case 'personal_debt':
      return new PersonalDebtFigures(item.entry, portfolio.fx_rates ?? NO_RATES, context, paymentsFor);
  }
}

const NO_RATES: readonly FxRate[] = Object.freeze([]);

function isCardOf(links: PortfolioLinks, sourceId: string | null | undefined): boolean {
  return sourceId != null && links.cards.has(sourceId);
}

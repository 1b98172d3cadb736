// The figures of one item, worked out as they are asked for and kept with the
// item: a card's effective card and period items, a loan's schedule, an
// obligation's occurrences, a personal debt's view, and each kind's parts of
// a month. One object holds them for as long as the item's inputs (see
// item-inputs) and the payments it read stay the same; a change makes a new
// object, so whatever is kept by its identity is never stale.

import type { CalcContext } from './context';
import type { IsoDate, IsoMonth } from './dates';
import { addMonths, monthOf } from './dates';
import type { PortfolioItem } from './item-inputs';
import { sameInputs } from './item-inputs';
import type { LoanState } from './loans';
import { leadingPaidCount, loanSchedule } from './loans';
import type { MonthPart } from './month-parts';
import { beforeOverdraftHistory, cardParts, loanParts, occurrenceHorizon, occurrenceParts, overdraftPart, partSettled, personalDebtMonthParts, reflectedPart } from './month-parts';
import type { Occurrence } from './obligations';
import { END_OF_TIME, obligationOccurrences, obligationOccurrencesFrom, occurrenceCount } from './obligations';
import type { PaymentIndex } from './payment-reads';
import { NO_PAYMENTS, PaymentReads } from './payment-reads';
import type { Payment } from './payments';
import type { PersonalDebtView } from './personal-debts';
import { personalDebtState } from './personal-debts';
import type { CardAccount, CardEntry, FxRate, Loan, Obligation, OverdraftEntry, PersonalDebtEntry } from './portfolio';
import { cardPeriodItemId, isSupplementaryCard, preparedStatements, statementTargetId } from './card-statements';
import type { CardPeriodItem } from './card-period';
import { cardPeriodItem } from './card-period';
import { effectiveCardOf } from './effective-card';

export interface LoanFigures {
  state: LoanState;
  paid_count: number;
}

interface Kept {
  inputs: unknown;
  value: unknown;
}

// A list of inputs is the same when its members are; any other input when it is.
export function sameKeptInputs(a: unknown, b: unknown): boolean {
  return Object.is(a, b) || (Array.isArray(a) && Array.isArray(b) && sameInputs(a, b));
}

// Which figures a month part came from, so that whether it is paid is read
// from the same item's payments.
const partOwners = new WeakMap<MonthPart, ItemFigures>();

export function figuresOfPart(part: MonthPart): ItemFigures | undefined {
  return partOwners.get(part);
}

export abstract class ItemFigures {
  readonly reads: PaymentReads;
  private readonly parts = new Map<IsoMonth, readonly MonthPart[]>();
  private readonly paid = new Map<MonthPart, boolean>();
  private readonly kept = new Map<unknown, Kept>();

  constructor(
    readonly item: PortfolioItem,
    readonly inputs: readonly unknown[],
    readonly context: CalcContext,
    index: PaymentIndex,
  ) {
    this.reads = new PaymentReads(index);
  }

  get paymentsFor(): (target: string) => readonly Payment[] {
    return this.reads.read;
  }

  protected abstract makeParts(month: IsoMonth, horizon: IsoDate | null): MonthPart[];

  /** The item's parts of the month; `horizon` is how far the caller will ask. */
  partsIn(month: IsoMonth, horizon: IsoDate | null): readonly MonthPart[] {
    let parts = this.parts.get(month);
    if (!parts) {
      parts = Object.freeze(this.makeParts(month, horizon));
      for (const part of parts) partOwners.set(part, this);
      this.parts.set(month, parts);
    }
    return parts;
  }

  partPaid(part: MonthPart): boolean {
    let paid = this.paid.get(part);
    if (paid === undefined) {
      paid = partSettled(part, this.reads.read);
      this.paid.set(part, paid);
    }
    return paid;
  }

  /** A value kept with the figures under `key` while `inputs` stay the same. */
  keptValue(key: unknown, inputs: unknown): { value: unknown } | undefined {
    const held = this.kept.get(key);
    return held && sameKeptInputs(held.inputs, inputs) ? held : undefined;
  }

  keep(key: unknown, inputs: unknown, value: unknown): void {
    this.kept.set(key, { inputs, value });
  }
}

// ---- Cards ----

const cardOfEffective = new WeakMap<CardAccount, CardFigures>();

export function figuresOfCard(card: CardAccount): CardFigures | undefined {
  return cardOfEffective.get(card);
}

export class CardFigures extends ItemFigures {
  /** The effective card; a main card's statements checked and in order. */
  readonly card: CardAccount;
  private statementHeld: { targets: Set<string>; payments: readonly Payment[] } | null = null;
  private limitHeld: readonly Payment[] | null = null;
  private readonly periods = new Map<IsoMonth, CardPeriodItem>();

  constructor(
    readonly entry: CardEntry,
    /** Plans charged to the card or to its supplementary cards. */
    readonly linked: readonly Obligation[],
    supplementaries: readonly CardEntry[],
    inputs: readonly unknown[],
    context: CalcContext,
    index: PaymentIndex,
  ) {
    super({ kind: 'card', entry }, inputs, context, index);
    let card = effectiveCardOf(entry, supplementaries, linked);
    // Every calculation on a main card starts by checking its statements;
    // a supplementary card's are never read.
    if (!isSupplementaryCard(card)) card = { ...card, statements: preparedStatements(card) };
    this.card = card;
    cardOfEffective.set(card, this);
  }

  private statementFigures(): { targets: Set<string>; payments: readonly Payment[] } {
    if (!this.statementHeld) {
      const card = this.card;
      const targets = new Set(card.statements.map((statement) => statementTargetId(card, statement)));
      // Frozen: the card functions may then keep what they work out from it.
      const payments = Object.freeze([...targets].flatMap((target) => this.reads.read(target)));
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
      this.limitHeld = Object.freeze([...payments, ...[...around].flatMap((target) => this.reads.read(target))]);
    }
    return this.limitHeld;
  }

  periodItem(period: IsoMonth): CardPeriodItem {
    let item = this.periods.get(period);
    if (!item) {
      const figures = this.statementFigures();
      const target = cardPeriodItemId(this.card.source_id, period);
      const own = figures.targets.has(target) ? NO_PAYMENTS : this.reads.read(target);
      const payments = own.length === 0 ? figures.payments : [...figures.payments, ...own];
      item = cardPeriodItem(this.card, period, this.context, payments);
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
    inputs: readonly unknown[],
    context: CalcContext,
    index: PaymentIndex,
  ) {
    super({ kind: 'overdraft', entry }, inputs, context, index);
  }

  protected makeParts(month: IsoMonth): MonthPart[] {
    return beforeOverdraftHistory(this.entry, month) ? [] : [overdraftPart(this.entry, month, this.context, this.reads.read)];
  }
}

// ---- Loans ----

export class LoanItemFigures extends ItemFigures {
  private held: LoanFigures | null = null;

  constructor(
    readonly entry: Loan,
    inputs: readonly unknown[],
    context: CalcContext,
    index: PaymentIndex,
  ) {
    super({ kind: 'loan', entry }, inputs, context, index);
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
        loan.paid_count === undefined || loan.paid_count === null ? { ...loan, paid_count: leadingPaidCount(loan, this.reads.read) } : loan;
      this.held = { state: loanSchedule(counted, this.context), paid_count: counted.paid_count ?? 0 };
    }
    return this.held;
  }

  protected makeParts(month: IsoMonth): MonthPart[] {
    const { state, paid_count } = this.figures();
    return loanParts(this.entry, state, paid_count, month, this.reads.read);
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
    inputs: readonly unknown[],
    context: CalcContext,
    index: PaymentIndex,
  ) {
    super({ kind: 'obligation', entry }, inputs, context, index);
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
      let occurrences: readonly Occurrence[];
      if (this.all !== null || endsAtLast(obligation)) {
        occurrences = this.allOccurrences();
        this.from = FIRST_MONTH;
        this.horizon = END_OF_TIME;
      } else {
        if (this.from === null || month < this.from) this.from = month;
        for (const last of [until, horizon]) if (last !== null && (this.horizon === null || last > this.horizon)) this.horizon = last;
        occurrences = obligationOccurrencesFrom(obligation, this.from, this.horizon!, this.context, this.context.custom_holidays);
      }
      this.byMonth = new Map();
      for (const occurrence of occurrences) {
        const list = this.byMonth.get(occurrence.month);
        if (list) list.push(occurrence);
        else this.byMonth.set(occurrence.month, [occurrence]);
      }
    }
    return this.byMonth.get(month) ?? [];
  }

  protected makeParts(month: IsoMonth, horizon: IsoDate | null): MonthPart[] {
    if (this.onCard) return [reflectedPart(this.entry)];
    return occurrenceParts(this.entry, this.occurrencesIn(month, horizon), this.reads.read);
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
    private readonly fxRates: readonly FxRate[],
    inputs: readonly unknown[],
    context: CalcContext,
    index: PaymentIndex,
  ) {
    super({ kind: 'personal_debt', entry }, inputs, context, index);
  }

  view(): PersonalDebtView {
    this.held ??= personalDebtState(this.entry, { fx_rates: this.fxRates }, this.context);
    return this.held;
  }

  protected makeParts(month: IsoMonth): MonthPart[] {
    return personalDebtMonthParts(this.view(), month, { fx_rates: this.fxRates }, this.context);
  }
}

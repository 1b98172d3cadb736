// The two readings of the stored state that the screens are drawn from (see
// `state/shown-state.ts`), as selectors: `visibleStateOf` (`data`) and
// `activeStateOf` (`aktif`). Each list of a shown state is kept while what
// it is made from stays the same (the list it is filtered from and the ids
// it leaves out; a bill at its mean while the bill, the day and the payments
// its mean reads are the same), so a change makes again only the lists it
// touched, and the figures worked out for the others stay in use.

import {
  type AppContext,
  type CustomHoliday,
  type IsoDate,
  type Obligation,
  type OverdraftEntry,
  type Payment,
  type Portfolio,
  type RulesPackage,
  type Occurrence,
  type OwnerLookup,
} from '../engine';
import { activeOf, profileOwner } from '../state/active-state';
import { hiddenSources, unarchivedOf, withoutArchivedEntries } from '../state/archive';
import type { Labels } from '../state/item-label';
import { ITEM_LISTS, itemKey, type ItemEntry, type ItemListName } from '../state/item-lists';
import { labelIdSets, sameMembers, type LabelIdSets } from '../state/label-id-sets';
import type { ActiveState, VisibleState } from '../state/shown-state';
import type { AppState } from '../state/store';
import { atMean, atMeans, isVariableBill, meanOccurrences, meanTargets, variableAmountOf, withObligations } from '../state/variable-amounts';
import { visibleOf, withDefaultTermsAll, withoutTrashed } from '../state/visible-state';
import { paymentIndexOf } from './figures/payment-index';
import { ownersOf } from './figures/portfolio-inputs';
import { selector, sameInputs } from '../state/selector';

/** The ids in the trash, the archive and the variable bills: the very same set as the recent one while its members are. */
export const labelIdSetsOf = selector('label id sets', {
  inputs: (labels: Labels) => [labels] as const,
  recent: 2,
  compute: ([labels], recent): LabelIdSets => {
    const sets = labelIdSets(labels);
    const last = recent[0]?.value;
    if (!last) return sets;
    const held = (found: ReadonlySet<string>, before: ReadonlySet<string>) => (sameMembers(found, before) ? before : found);
    return { trashed: held(sets.trashed, last.trashed), archived: held(sets.archived, last.archived), variable: held(sets.variable, last.variable) };
  },
});

// ---- data ----

const trashFiltered = selector('list without trashed items', {
  inputs: (entries: readonly ItemEntry[], list: ItemListName, gone: ReadonlySet<string>) => [entries, list, gone] as const,
  compute: ([entries, list, gone]) => withoutTrashed(entries, list, gone),
});

const overdraftsAtDefaultTerms = selector('overdrafts at default terms', {
  inputs: (overdrafts: readonly OverdraftEntry[]) => [overdrafts] as const,
  compute: ([overdrafts]) => withDefaultTermsAll(overdrafts),
});

/** `data`: the stored state without the items in the trash, overdraft terms at their defaults. */
export const visibleStateOf = selector('visible state', {
  inputs: (ham: AppState) => [ham, labelIdSetsOf(ham.labels).trashed] as const,
  compute: ([ham, trashed]) => visibleOf(ham, trashed, trashFiltered, overdraftsAtDefaultTerms),
});

// ---- aktif ----

const hiddenSourcesOf = selector('sources hidden by the archive', {
  inputs: (portfolio: Portfolio, archived: ReadonlySet<string>) => [portfolio.cards, portfolio.overdrafts, archived] as const,
  compute: ([cards, overdrafts, archived]) => hiddenSources(cards, overdrafts, archived),
});

const NO_IDS: ReadonlySet<string> = new Set();

const archiveFiltered = selector('list without archived items', {
  // Only the obligations read the hidden sources.
  inputs: (entries: readonly ItemEntry[], list: ItemListName, archived: ReadonlySet<string>, hidden: ReadonlySet<string>) =>
    [entries, list, archived, list === 'obligations' ? hidden : NO_IDS] as const,
  compute: ([entries, list, archived, hidden]) => withoutArchivedEntries(entries, list, archived, hidden),
});

/** The portfolio without archived items and what hangs on them; the portfolio itself when nothing is left out. */
export const unarchivedPortfolioOf = selector('portfolio without archived items', {
  inputs: (portfolio: Portfolio, labels: Labels) => [portfolio, labelIdSetsOf(labels).archived] as const,
  compute: ([portfolio, archived]) =>
    archived.size === 0 ? portfolio : unarchivedOf(portfolio, archived, hiddenSourcesOf(portfolio, archived), archiveFiltered),
});

/** The state's portfolio without archived items: the portfolio itself for the states the screens read (`aktif`). */
export function unarchivedPortfolio(state: AppState): Portfolio {
  return unarchivedPortfolioOf(state.portfolio, state.labels);
}

const occurrencesOfMean = selector('occurrences a mean reads', {
  inputs: (bill: Obligation, today: IsoDate, rules: RulesPackage, holidays: readonly CustomHoliday[] | undefined) => [bill, today, rules, holidays] as const,
  compute: ([bill, today, rules, holidays]) => meanOccurrences(bill, { today, rules }, holidays),
});

const targetsOfMean = selector('payment targets a mean reads', {
  inputs: (occurrences: readonly Occurrence[], today: IsoDate, rules: RulesPackage) => [occurrences, today, rules] as const,
  compute: ([occurrences, today, rules]) => meanTargets(occurrences, { today, rules }),
});

/**
 * The variable bill at the mean of its recent payments: its inputs are the
 * bill, the day, the rules and holidays, and the payments aimed at the
 * occurrences its mean reads, so a payment elsewhere leaves it standing.
 */
const billAtMeanOf = selector('bill at its mean', {
  inputs: (bill: Obligation, app: AppContext, payments: readonly Payment[], holidays: readonly CustomHoliday[] | undefined) => {
    const occurrences = occurrencesOfMean(bill, app.today, app.rules, holidays);
    const targets = targetsOfMean(occurrences, app.today, app.rules);
    const index = paymentIndexOf(payments);
    return [bill, app.today, app.rules, holidays, occurrences, targets, ...targets.map((target) => index.get(target))] as const;
  },
  compute: ([bill, today, rules, holidays, occurrences, targets, ...lists]) => {
    const read = new Map(targets.map((target, k) => [target, lists[k] as readonly Payment[] | undefined]));
    const state: AppState = { portfolio: { custom_holidays: holidays }, labels: new Map() };
    return atMean(bill, variableAmountOf(state, { today, rules }, bill, (target) => read.get(target), occurrences));
  },
});

/** The positions of the list's variable bills by the payment targets their means read: which bills a new payment touches. */
const meanReadersOf = selector('bills by the targets their means read', {
  inputs: (obligations: readonly Obligation[], variable: ReadonlySet<string>, today: IsoDate, rules: RulesPackage, holidays: readonly CustomHoliday[] | undefined) =>
    [obligations, variable, today, rules, holidays] as const,
  compute: ([obligations, variable, today, rules, holidays]): ReadonlyMap<string, readonly number[]> => {
    const readers = new Map<string, number[]>();
    obligations.forEach((bill, k) => {
      if (bill.kind !== 'recurring' || !variable.has(bill.id)) return;
      for (const target of targetsOfMean(occurrencesOfMean(bill, today, rules, holidays), today, rules)) {
        const positions = readers.get(target);
        if (positions) positions.push(k);
        else readers.set(target, [k]);
      }
    });
    return readers;
  },
});

/**
 * The obligations with every variable bill at its mean: the very same list
 * as the recent one while every member is. A list of as many bills as a
 * recent one with the same variable bills, day and rules starts from that
 * one's: only the bills that are not the very same (one renamed, say) and
 * the bills whose means read a target a new payment is aimed at are asked
 * again.
 */
const billsAtMeansOf = selector('bills at their means', {
  inputs: (obligations: readonly Obligation[], variable: ReadonlySet<string>, app: AppContext, paymentsState: AppState) => {
    const { payments, custom_holidays } = paymentsState.portfolio;
    return [obligations, variable, app.today, app.rules, custom_holidays, payments ?? NO_PAYMENTS, paymentIndexOf(payments ?? NO_PAYMENTS)] as const;
  },
  recent: 2,
  compute: ([obligations, variable, today, rules, holidays, payments, index], recent): readonly Obligation[] => {
    const meanOf = (bill: Obligation) => (isVariableBill(bill, variable) ? billAtMeanOf(bill, { today, rules }, payments, holidays) : bill);
    const setting = [variable, today, rules, holidays] as const;
    const last = recent.find((held) => held.inputs[0].length === obligations.length && setting.every((input, k) => input === held.inputs[k + 1]));
    const changed = last ? index.changedSince(last.inputs[6]) : null;
    if (last && changed !== null) {
      const lastBills = last.inputs[0];
      // A list that was its bills themselves is now the new bills themselves, but where a bill is at its mean.
      const from = last.value === lastBills ? obligations : last.value;
      let list = from;
      const put = (k: number, bill: Obligation) => {
        if (list[k] === bill) return;
        if (list === from) list = [...from];
        (list as Obligation[])[k] = bill;
      };
      for (let k = 0; k < obligations.length; k++) if (obligations[k] !== lastBills[k]) put(k, meanOf(obligations[k]!));
      if (changed.length > 0) {
        const readers = meanReadersOf(lastBills, variable, today, rules, holidays);
        for (const target of changed) {
          for (const k of readers.get(target) ?? []) if (obligations[k] === lastBills[k]) put(k, meanOf(obligations[k]!));
        }
      }
      // No bill at its mean left: the bills themselves, as from nothing.
      if (list !== obligations && list.every((bill, k) => bill === obligations[k])) return obligations;
      return list;
    }
    const list = atMeans(obligations, variable, meanOf);
    const held = recent.find((entry) => entry.inputs[0] === obligations)?.value;
    return held !== undefined && held !== list && sameInputs(held, list) ? held : list;
  },
});

const NO_PAYMENTS: readonly Payment[] = Object.freeze([]);

const ownerFiltered = selector('list of one profile', {
  inputs: (entries: readonly ItemEntry[], list: ItemListName, owner: string | null, owners: OwnerLookup) => [entries, list, owner, owners] as const,
  compute: ([entries, list, owner, owners]) => entries.filter((entry) => owners.owners.get(itemKey(list, entry)) === owner),
});

function profilePortfolioOf(portfolio: Portfolio, sahip: string): Portfolio {
  const owner = profileOwner(portfolio, sahip);
  const owners = ownersOf(portfolio);
  const filtered: Portfolio = { ...portfolio };
  for (const list of ITEM_LISTS) {
    const entries = portfolio[list] as readonly ItemEntry[] | undefined;
    if (entries) (filtered as Record<ItemListName, unknown>)[list] = ownerFiltered(entries, list, owner, owners);
  }
  return filtered;
}

/**
 * `aktif`: the visible state as the screens total it, archived items left
 * out, variable bills at their recent mean (over every payment of `data`,
 * archived items' included), one profile's items when one is chosen.
 */
export const activeStateOf = selector('active state', {
  inputs: (data: VisibleState, sahip: string, app: AppContext) => [data, sahip, app.today, app.rules] as const,
  compute: ([data, sahip, today, rules]): ActiveState => {
    const app = { today, rules };
    let shown: AppState = { ...data, portfolio: unarchivedPortfolioOf(data.portfolio, data.labels) };
    const { variable } = labelIdSetsOf(data.labels);
    if (variable.size > 0) shown = withObligations(shown, billsAtMeansOf(shown.portfolio.obligations ?? [], variable, app, data));
    return activeOf(shown, sahip, profilePortfolioOf);
  },
});


/**
 * The state with variable bills at their recent mean (over its own
 * payments), as the drawer of a bill reads it: the means are those the
 * active state keeps.
 */
export const withMeanAmounts = selector('state with bills at their means', {
  inputs: (state: AppState, app: AppContext) => [state, app.today, app.rules] as const,
  compute: ([state, today, rules]): AppState => {
    const { variable } = labelIdSetsOf(state.labels);
    if (variable.size === 0) return state;
    return withObligations(state, billsAtMeansOf(state.portfolio.obligations ?? [], variable, { today, rules }, state));
  },
});

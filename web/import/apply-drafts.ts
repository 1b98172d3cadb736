// What the ready rows of an import become: each draft goes through the item
// builder of its kind, then gets the profile chosen in the sheet. Overdraft
// accounts and installment plans are left to the forms (manual-kinds.ts: the
// sorting never counts them ready), as are drafts that lack what their
// builder needs; a draft not added is counted as skipped. A loan or a debt
// in installments that was under way starts with the installments it had
// paid (paid-at-import.ts), stored as the form stores them: as payments on
// their due dates; a loan's remaining debt the user took over the dates is
// kept as the bank's figure.
//
// A builder copies the lists and the labels it appends to, and giving an item
// its profile walks every item: done on the whole portfolio a thousand times,
// that is a second. So each draft is built on a state of its own that holds
// only the profiles, and the new items are appended to the portfolio once at
// the end. No imported item follows a card, so the profile each gets is the
// same either way; the card colours are counted on from the whole portfolio.

import type { AppContext, Payment, Portfolio } from '../engine';
import type { Label } from '../state/item-label';
import {
  addCard,
  addChequeOrNote,
  addLoan,
  addPersonalDebt,
  addRecurring,
  datedAsAdded,
  GRADIENT_CSS_LIST,
  type DebtTerm,
} from '../state/item-builders';
import { ITEM_LISTS, type ItemListName } from '../state/item-lists';
import { recordStatement, setLoanBalance } from '../state/mutations';
import { settlePaidInstallments } from '../state/paid-installments';
import { setItemOwner, withDefaultOwner } from '../state/profiles';
import type { AppState } from '../state/store';
import { importedLoanDraft, nonBlank } from './loan-draft';
import { settledAtImport, underWayAtImport, type PaidReading } from './paid-at-import';
import { resolveBank } from './resolve-bank';
import type { ImportDraft, ImportObligation } from './types';
import { bankGradient } from '../state/label-gradients';

export interface AppliedImport {
  state: AppState;
  /** Items added. */
  eklenen: number;
  /** Drafts not added. */
  atlanan: number;
}

function debtTerm(o: ImportObligation): DebtTerm {
  if (o.open_ended || o.first_date === null) return { kind: 'open' };
  if (o.count !== null && o.installment_amount !== null) {
    return { kind: 'installments', installment_amount: o.installment_amount, count: o.count, first_date: o.first_date };
  }
  return { kind: 'single', date: o.first_date };
}

/** The state with one draft added under `id`, or null when the draft is not for the import to add. */
function addDraft(state: AppState, draft: ImportDraft, id: string, newId: () => string, defaultGradient: () => string): AppState | null {
  switch (draft.kind) {
    case 'card': {
      const { source, terms, statement } = draft;
      const banka = resolveBank(source.bank_name);
      let next = addCard(state, {
        gradient: bankGradient(banka.id) ?? defaultGradient(),
        id,
        banka,
        name: nonBlank(source.name) ?? banka.name,
        statement_day: terms.statement_day,
        due_rule: terms.due_rule ?? 'offset_days',
        due_value: terms.due_value ?? 10,
        limit: source.limit,
        last4: source.last4,
        rate_bp: null,
        min_payment_bp: null,
        parent_card_id: null,
        tax_profile: 'individual',
        program: null,
        network: null,
      });
      if (statement?.period_end) {
        next = recordStatement(next, id, {
          id: newId(),
          period_start: null,
          period_end: statement.period_end,
          statement_amount: statement.statement_amount,
          minimum_amount: statement.minimum_amount,
          due_date: statement.due_date,
          entered_by: 'import',
        });
      }
      return next;
    }
    case 'overdraft':
    case 'installment':
      return null;
    case 'loan': {
      const loan = importedLoanDraft(draft.obligation, id);
      return loan && addLoan(state, loan);
    }
    case 'cheque':
    case 'note': {
      const o = draft.obligation;
      const amount = o.installment_amount ?? o.principal;
      const counterparty = nonBlank(o.counterparty) ?? nonBlank(o.name);
      if (o.first_date === null || amount === null || counterparty === null) return null;
      return addChequeOrNote(state, {
        id,
        kind: draft.kind,
        amount,
        due: o.first_date,
        counterparty,
        banka: o.bank_name === null ? null : resolveBank(o.bank_name),
        number: null,
      });
    }
    case 'recurring': {
      const o = draft.obligation;
      const name = nonBlank(o.name);
      if (o.installment_amount === null || o.first_date === null || name === null) return null;
      return addRecurring(state, {
        id,
        name,
        amount: o.installment_amount,
        frequency: 'monthly',
        first_date: o.first_date,
        end_date: null,
        source_id: 'bank',
        category: null,
        degisken: false,
      });
    }
    case 'personal_debt': {
      const o = draft.obligation;
      const person = nonBlank(o.counterparty) ?? nonBlank(o.name);
      if (o.principal === null || person === null) return null;
      return addPersonalDebt(state, {
        id,
        person,
        principal: o.principal,
        unit: o.unit,
        rate_bp: o.rate_monthly_bp,
        vade: debtTerm(o),
      });
    }
  }
}

/**
 * Adds the drafts in order, each under a fresh id, with the owner `ownerId`,
 * dated on the context's day. `choices` holds the reading the user chose for
 * a loan whose dates and remaining debt disagree; without one, the dates.
 */
export function applyImportDrafts(
  state: AppState,
  drafts: readonly ImportDraft[],
  ownerId: string,
  newId: () => string,
  context: AppContext,
  choices: ReadonlyMap<ImportDraft, PaidReading> = new Map(),
): AppliedImport {
  const day = context.today;
  const profilesOnly: AppState = { portfolio: { owners: state.portfolio.owners }, labels: new Map() };
  const added: Partial<Record<ItemListName, unknown[]>> = {};
  const payments: Payment[] = [];
  const addedLabels: [string, Label][] = [];
  // The colours nextDefaultGradient would hand out, card after card.
  let withGradient = 0;
  for (const label of state.labels.values()) if (label.gradient) withGradient += 1;
  const defaultGradient = () => GRADIENT_CSS_LIST[withGradient % GRADIENT_CSS_LIST.length]!;

  let eklenen = 0;
  let atlanan = 0;
  for (const draft of drafts) {
    const id = newId();
    let built = addDraft(profilesOnly, draft, id, newId, defaultGradient);
    if (built === null) {
      atlanan += 1;
      continue;
    }
    const underWay = underWayAtImport(draft, context, state.portfolio);
    const settled = underWay && settledAtImport(underWay, choices.get(draft) ?? 'tarih');
    if (settled && settled.paid > 0) built = settlePaidInstallments(built, id, settled.paid, context, newId);
    if (settled?.bankRemaining != null) built = setLoanBalance(built, id, day, settled.bankRemaining, day);
    payments.push(...(built.portfolio.payments ?? []));
    const owned = setItemOwner(datedAsAdded(built, id, day), id, ownerId);
    for (const list of ITEM_LISTS) {
      const entries = owned.portfolio[list];
      if (entries?.length) (added[list] ??= []).push(...entries);
    }
    for (const entry of owned.labels) {
      addedLabels.push(entry);
      if (entry[1].gradient) withGradient += 1;
    }
    eklenen += 1;
  }
  if (eklenen === 0) return { state, eklenen, atlanan };

  const portfolio: Portfolio = { ...withDefaultOwner(state.portfolio) };
  for (const list of ITEM_LISTS) {
    const entries = added[list];
    if (entries) (portfolio as Record<ItemListName, unknown[]>)[list] = [...(portfolio[list] ?? []), ...entries];
  }
  if (payments.length > 0) portfolio.payments = [...(portfolio.payments ?? []), ...payments];
  return { state: { portfolio, labels: new Map([...state.labels, ...addedLabels]) }, eklenen, atlanan };
}

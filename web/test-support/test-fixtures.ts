// Small portfolio entries for the state and storage tests.

import type { CardEntry, Obligation } from '../engine';
import type { LoanDraft } from '../state/item-builders';

/** A card with a limit of ₺1.000, cut on the 5th and due 10 days later, owned as given. */
export function testCard(id: string, parent: string | null = null, owner_id?: string): CardEntry {
  return {
    ...(owner_id ? { owner_id } : {}),
    account: {
      source_id: id,
      limit: 100_000,
      parent_card_id: parent,
      terms: [{ statement_day: 5, due_rule: 'offset_days', due_value: 10, valid_from: null }],
      statements: [],
    },
  };
}

/** A monthly obligation of ₺10 from 2026-01-01, three times unless it is recurring. */
export function testObligation(
  id: string,
  source_id: string | null,
  kind: Obligation['kind'] = 'installment',
  owner_id?: string,
): Obligation {
  return {
    id,
    ...(owner_id ? { owner_id } : {}),
    kind,
    source_id,
    amount: 1000,
    first_date: '2026-01-01',
    count: kind === 'recurring' ? null : 3,
    end_date: null,
    billed_count: null,
  };
}

/** A twelve-month loan of ₺10.000 at 2,5 % a month, drawn on 2026-01-10. */
export const testLoanDraft: LoanDraft = {
  id: 'l1',
  banka: null,
  name: 'Kredi',
  installment_amount: 100_000,
  first_date: '2026-02-10',
  count: 12,
  rate_bp: 250,
  principal: 1_000_000,
  drawn_on: '2026-01-10',
};

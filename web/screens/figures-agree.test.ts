// Every figure on every screen agrees with one reckoning made of the items'
// own drawer figures (test-support/figure-oracle.ts), over portfolios a
// generator makes (test-support/portfolio-generator.ts). The run is fixed:
// the seed and the number of portfolios are set here, and more are asked for
// with PELKO_ORACLE_RUNS (another seed with PELKO_ORACLE_SEED). A failing
// portfolio is shrunk to the smallest one that still fails and printed as a
// fixture for the table below.

import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { disagreements } from '../test-support/figure-oracle';
import { caseAsFixture, caseOfFixture, generatedCases } from '../test-support/portfolio-generator';

const RUNS = Number(process.env.PELKO_ORACLE_RUNS ?? 300);
const SEED = Number(process.env.PELKO_ORACLE_SEED ?? 111);

describe('the screens and the items\' drawers', () => {
  it(`agree on ${RUNS} generated portfolios`, () => {
    const result = fc.check(
      fc.property(generatedCases, ({ state, ctx }) => disagreements(state, ctx).length === 0),
      { seed: SEED, numRuns: RUNS },
    );
    if (!result.failed) return;
    const [smallest] = result.counterexample ?? [];
    const seen = smallest ? disagreements(smallest.state, smallest.ctx).map((d) => `  ${d.check}: ${d.seen}`) : [];
    expect.fail(
      [
        `seed ${SEED}, after ${result.numRuns} portfolios, shrunk ${result.numShrinks} times:`,
        ...(result.errorInstance ? [String(result.errorInstance)] : []),
        ...seen,
        'fixture:',
        smallest ? caseAsFixture(smallest) : '(none)',
      ].join('\n'),
    );
  }, 600_000);
});

// Portfolios the generator found screens disagreeing on, shrunk as it printed
// them (the day, the portfolio and the labels), each kept as a case.
const FOUND: readonly (readonly [string, string])[] = [
  [
    "a card's current debt entered without a statement or a limit",
    '{"today":"2026-06-15","portfolio":{"owners":[{"id":"p1","name":"Ayşe","color":null},{"id":"p2","name":"Mert","color":null}],"cards":[{"owner_id":"p1","account":{"source_id":"kart-1","limit":null,"terms":[{"statement_day":1,"due_rule":"offset_days","due_value":10,"valid_from":null}],"statements":[],"balance_snapshots":[{"as_of":"2026-06-14","amount":812055,"entered_by":"user"}]}}],"overdrafts":[],"loans":[],"obligations":[],"personal_debts":[],"payments":[],"fx_rates":[]},"labels":{"kart-1":{"name":"Kart 1"}}}',
  ],
  [
    "a card's current debt entered after its statement, a month on",
    '{"today":"2026-07-20","portfolio":{"owners":[{"id":"p1","name":"Ayşe","color":null},{"id":"p2","name":"Mert","color":null}],"cards":[{"owner_id":"p1","account":{"source_id":"kart-1","limit":8500000,"terms":[{"statement_day":1,"due_rule":"offset_days","due_value":10,"valid_from":null}],"statements":[{"id":"kart-1-2026-06-01","period_start":null,"period_end":"2026-06-01","statement_amount":124100,"minimum_amount":null,"due_date":null,"entered_by":"user"}],"balance_snapshots":[{"as_of":"2026-06-14","amount":2345678,"entered_by":"user"}]}}],"overdrafts":[],"loans":[],"obligations":[],"personal_debts":[],"payments":[],"fx_rates":[]},"labels":{"kart-1":{"name":"Kart 1"}}}',
  ],
  [
    'an archived plan charged to a card',
    '{"today":"2026-06-15","portfolio":{"owners":[{"id":"p1","name":"Ayşe","color":null},{"id":"p2","name":"Mert","color":null}],"cards":[{"owner_id":"p1","account":{"source_id":"kart-1","limit":null,"terms":[{"statement_day":1,"due_rule":"offset_days","due_value":10,"valid_from":null}],"statements":[{"id":"kart-1-2026-06-01","period_start":null,"period_end":"2026-06-01","statement_amount":0,"minimum_amount":null,"due_date":null,"entered_by":"user"}]}}],"overdrafts":[],"loans":[],"obligations":[{"id":"installment-1","owner_id":"p1","kind":"installment","source_id":"kart-1","amount":10000,"first_date":"2026-06-15","count":1,"end_date":null,"billed_count":null}],"personal_debts":[],"payments":[],"fx_rates":[]},"labels":{"kart-1":{"name":"Kart 1"},"installment-1":{"name":"installment 1","archived":true,"updated_at":"2026-06-15"}}}',
  ],
  [
    'a loan whose installments do not add up to its principal, all paid',
    '{"today":"2026-06-15","portfolio":{"owners":[{"id":"p1","name":"Ayşe","color":null},{"id":"p2","name":"Mert","color":null}],"cards":[],"overdrafts":[],"loans":[{"id":"kredi-1","owner_id":"p1","principal":1000000,"installment_amount":100000,"count":3,"first_date":"2026-04-15","drawn_on":"2026-03-15","rates":[{"rate_monthly_bp":0,"valid_from":"2026-03-15","installment_amount":null}],"balance_snapshots":[],"early_close_fee_bp":null}],"obligations":[],"personal_debts":[],"payments":[{"id":"odeme-1","target_type":"obligation_item","target_id":"09ba9877-d737-5f9e-9758-f95896781695","paid_on":"2026-04-15","kind":"mark_paid","amount":null},{"id":"odeme-2","target_type":"obligation_item","target_id":"d9965b01-1499-51de-986c-51e1f1719425","paid_on":"2026-05-15","kind":"mark_paid","amount":null},{"id":"odeme-3","target_type":"obligation_item","target_id":"b38e8ab0-43cd-5948-86f4-a9486a324553","paid_on":"2026-06-15","kind":"mark_paid","amount":null}],"fx_rates":[]},"labels":{"kredi-1":{"name":"Kredi 1"}}}',
  ],
  [
    'a dollar debt due this week and a gold one, each partly paid',
    '{"today":"2026-06-15","portfolio":{"owners":[{"id":"p1","name":"Ayşe","color":null},{"id":"p2","name":"Mert","color":null}],"cards":[],"overdrafts":[],"loans":[],"obligations":[],"personal_debts":[{"owner_id":"p1","debt":{"id":"kisi-1","unit":"USD","principal":177545,"open_ended":false,"installment_amount":177545,"count":1,"first_date":"2026-06-18","frequency":"monthly","counterparty":"Kişi 1"},"payments":[{"id":"kisi-1-o1","paid_on":"2026-06-01","amount":10000}]},{"owner_id":"p2","debt":{"id":"kisi-2","unit":"XAU_G","principal":25000,"open_ended":true,"counterparty":"Kişi 2"},"payments":[{"id":"kisi-2-o1","paid_on":"2026-06-01","amount":5000}]}],"payments":[],"fx_rates":[{"unit":"USD","rate_try":4317,"as_of":"2026-06-14","source":"user"}]},"labels":{"kisi-1":{"name":"Kişi 1"},"kisi-2":{"name":"Kişi 2"}}}',
  ],
  [
    'a cheque due on a Friday holiday and a note due on a Sunday',
    '{"today":"2026-06-15","portfolio":{"owners":[{"id":"p1","name":"Ayşe","color":null},{"id":"p2","name":"Mert","color":null}],"cards":[],"overdrafts":[],"loans":[],"obligations":[{"id":"cheque-1","owner_id":"p1","kind":"cheque","source_id":"bank","amount":2500000,"first_date":"2027-01-01","count":1,"end_date":null,"billed_count":null},{"id":"note-2","owner_id":"p2","kind":"note","source_id":"bank","amount":400000,"first_date":"2026-06-21","count":1,"end_date":null,"billed_count":null}],"personal_debts":[],"payments":[],"fx_rates":[]},"labels":{"cheque-1":{"name":"Çek 1"},"note-2":{"name":"Senet 2"}}}',
  ],
];

describe('portfolios the screens once disagreed on', () => {
  it.each(FOUND)('%s', (_, fixture) => {
    const { state, ctx } = caseOfFixture(fixture);
    expect(disagreements(state, ctx)).toEqual([]);
  });
});

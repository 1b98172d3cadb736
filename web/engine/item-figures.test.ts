import { describe, expect, it } from 'vitest';
import { calcContext } from './calc-context';
import type { Portfolio } from './portfolio';
import { recomputeFor } from './recompute';
import { app, handPortfolio, obligation, paid } from '../test-support/test-portfolio';

describe("an obligation's months, asked in any order, are those a pass asking for one month alone finds", () => {
  // A bill's occurrences are generated from the earliest month asked; one
  // asked later for an earlier month generates them again from there.
  const portfolio: Portfolio = {
    ...handPortfolio,
    obligations: [
      ...handPortfolio.obligations!,
      obligation('Y', { amount: 40_000, first_date: '2023-01-31' }),
      obligation('W', { amount: 5_000, first_date: '2025-11-29', frequency: 'weekly' }),
      obligation('Q', { amount: 90_000, first_date: '2024-08-31', frequency: 'quarterly', end_date: '2026-09-01' }),
      obligation('T', { kind: 'installment', amount: 25_000, first_date: '2026-01-31', count: 6 }),
    ],
    payments: [...handPortfolio.payments!, paid({ kind: 'recurring', obligation_id: 'Y', original_date: '2026-01-31' }, 40_000)],
  };
  const asked = ['2026-05', '2026-02', '2026-08', '2025-12', '2026-06', '2026-01'];

  it('parts and occurrences alike', () => {
    const run = recomputeFor(portfolio, calcContext(portfolio, app));
    const obligations = run.items.filter((item) => item.kind === 'obligation');
    for (const month of asked) {
      const copy = structuredClone(portfolio);
      const alone = recomputeFor(copy, calcContext(copy, app), month);
      alone.items
        .filter((item) => item.kind === 'obligation')
        .forEach((item, k) => {
          const own = obligations[k]!;
          expect(run.partsOf(own, month), `${month} ${item.entry.id}`).toStrictEqual(alone.partsOf(item, month));
          expect(run.occurrencesIn(own.entry, month), `${month} ${item.entry.id}`).toStrictEqual(alone.occurrencesIn(item.entry, month));
        });
    }
  });
});

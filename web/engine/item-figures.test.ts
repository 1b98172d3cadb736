import { describe, expect, it } from 'vitest';
import { Pass } from './figures-pass';
import type { ObligationFigures } from './item-figures';
import type { Portfolio } from './portfolio';
import { app, handPortfolio, obligation, paid } from '../test-support/test-portfolio';

describe("an obligation's months, asked in any order, are those a pass asking for one month alone finds", () => {
  // A bill's occurrences are generated from the earliest month asked to the
  // furthest; a month before or after those held adds its own. Months walked
  // one by one either way, and a jump back and ahead, each meet the months
  // held before them; and every month asked once more after all the others
  // is as it was (2025-08-31, a Sunday, falls due in September).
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
  const asked = ['2026-05', '2026-02', '2026-08', '2025-12', '2026-06', '2026-01', '2025-11', '2025-10', '2025-09', '2025-08', '2026-09', '2026-10', '2026-11', '2024-03', '2027-02'];

  it('parts and occurrences alike', () => {
    const run = new Pass(portfolio, app);
    const obligations = run.links.items.flatMap((item, position) => (item.kind === 'obligation' ? [position] : []));
    for (const month of [...asked, ...asked]) {
      const alone = new Pass(structuredClone(portfolio), app, month);
      for (const position of obligations) {
        const own = run.figuresAt(position) as ObligationFigures;
        const other = alone.figuresAt(position) as ObligationFigures;
        const id = own.entry.id;
        expect(own.partsIn(month, run.horizon), `${month} ${id}`).toStrictEqual(other.partsIn(month, alone.horizon));
        expect(own.occurrencesIn(month, run.horizon), `${month} ${id}`).toStrictEqual(other.occurrencesIn(month, alone.horizon));
      }
    }
  });
});

import type { Portfolio } from '../../engine';

/** Nothing to pay is tracked yet; profiles and payments alone do not count. */
export function isPortfolioEmpty(portfolio: Portfolio): boolean {
  return [portfolio.cards, portfolio.loans, portfolio.obligations, portfolio.personal_debts, portfolio.overdrafts].every(
    (list) => (list ?? []).length === 0,
  );
}

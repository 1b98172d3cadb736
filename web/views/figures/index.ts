// The figure layer's one door for the screens and forms: the figures of a
// portfolio they may ask for, and the types of what those give. How the
// figures are kept (item cells, the payments they read, joined pieces,
// per-item lists and folds) stays behind it, so a screen cannot come to
// depend on it; `app/import-direction.test.ts` refuses an import past it.

export { portfolioFigures, type PortfolioFigures } from './portfolio-figures';
export { ownersOf } from './portfolio-inputs';
export { cardPaymentsOf } from './card-payments';
export { costRankingOfPass, costRankingOfPortfolio } from './cost-selectors';
export { currentDebtOfPass, currentDebtOfPortfolio, debtCreditsOfPass, type DebtCredit } from './debt-selectors';
export { limitUsageIn } from './limit-usage';
export { monthTotalsOf, projectionOfPass, projectionOfPortfolio } from './month-selectors';

// Finance engine benchmark: the time of one full recompute of the figures the
// overview shows (this month's totals, the twelve-month projection, the cost
// ranking and the current debt) on a realistic portfolio and on the same
// portfolio twenty times over, items and payments alike. The cost of a
// recompute should grow no faster than the portfolio.
//
// The second part times the view models the screens recompute after every
// change (the overview, the next sixty days of payment rows, this week's
// summary, this month's calendar, the upcoming summary and the quick sheet's
// payables, on the state with variable bills at their mean) on the demo
// store's sample portfolio and on the two portfolios above; target for the
// sample ≤ 10 ms.
//
// Run from web/:   npm run bench
// or from the root: node bench/run-ts.mjs bench/engine-bench.ts
//
// Prints milliseconds per recompute (the median of timed batches after a
// warm-up, the best batch, and the very first recompute, which also fills the
// item-id cache) and the ratio of the two sizes; targets: realistic ≤ 5 ms,
// 20× ≤ 100 ms, ratio ≤ 25.

import {
  calcContext,
  costRanking,
  currentDebtTotals,
  migrateLabelGradients,
  monthOf,
  monthTotals,
  projectMonths,
  trRules,
  type AppContext,
  type Portfolio,
} from '../web/engine/index';
import { sampleLabels, samplePortfolio, sampleToday } from '../web/state/sample-data';
import type { AppState } from '../web/state/store';
import { withVariableAmounts } from '../web/state/variable-amounts';
import { TODAY, app, benchLabels, benchPortfolio, sizeOf } from '../web/test-support/bench-portfolio';
import { periodSummary, upcomingDays } from '../web/views/agenda';
import { calendarMonth } from '../web/views/calendar';
import { overviewModel } from '../web/views/overview';
import { payableItems } from '../web/views/payables';
import { upcomingSummary } from '../web/views/upcoming';
import { viewProjection } from '../web/views/view-context';

// As the overview does it: one calculation context for the state, passed to
// every call, so what one call works out the next one reuses.
function recompute(portfolio: Portfolio): number {
  const context = calcContext(portfolio, app);
  const month = monthTotals(portfolio, monthOf(TODAY), context);
  const projection = projectMonths(portfolio, context);
  const ranking = costRanking(portfolio, context);
  const debt = currentDebtTotals(portfolio, context);
  return month.parts.length + projection.minimums.length + ranking.ranking.length + debt.parts.length;
}

function timeOnce<T>(subject: T, run: (subject: T) => unknown): number {
  const start = performance.now();
  run(subject);
  return performance.now() - start;
}

// Batches of recomputes after a warm-up that lets the compiler settle. The
// two portfolios take turns, batch by batch, so a change in the machine's
// load falls on both alike; the median batch is the figure, the best one
// shows what a quiet machine gives.
interface Figures {
  first: number;
  median: number;
  best: number;
}

function measure<T>(subjects: readonly T[], run: (subject: T) => unknown): Figures[] {
  const firsts = subjects.map((subject) => timeOnce(subject, run));
  const warmUntil = performance.now() + 1_500;
  for (let runs = 0; runs < 20 || performance.now() < warmUntil; runs++) subjects.forEach(run);
  const perBatch = subjects.map((subject) => Math.max(1, Math.round(50 / timeOnce(subject, run))));
  const batches: number[][] = subjects.map(() => []);
  const deadline = performance.now() + 8_000;
  while (batches[0]!.length < 9 || (performance.now() < deadline && batches[0]!.length < 99)) {
    subjects.forEach((subject, k) => {
      const start = performance.now();
      for (let i = 0; i < perBatch[k]!; i++) run(subject);
      batches[k]!.push((performance.now() - start) / perBatch[k]!);
    });
  }
  return batches.map((list, k) => {
    list.sort((x, y) => x - y);
    return { first: firsts[k]!, median: list[list.length >> 1]!, best: list[0]! };
  });
}

const realistic = benchPortfolio(1);
const scaled = benchPortfolio(20);
const [a, b] = measure([realistic, scaled], recompute) as [Figures, Figures];
const ms = (value: number) => value.toFixed(2).padStart(7);
const line = (label: string, portfolio: Portfolio, figures: Figures, target: number) =>
  `${label} ${sizeOf(portfolio).padEnd(25)} ${ms(figures.median)} ms/recompute  (best ${ms(figures.best)}, first ${ms(figures.first)})  target ≤ ${target}`;
console.log(`engine recompute: this month's totals, 12-month projection, cost ranking, current debt; today ${TODAY}`);
console.log(line('(a) realistic', realistic, a, 5));
console.log(line('(b) 20×      ', scaled, b, 100));
console.log(`ratio (b)/(a)  ${(b.median / a.median).toFixed(1)} (best ${(b.best / a.best).toFixed(1)})  target ≤ 25`);

// ---- View models ----

interface ViewCase {
  state: AppState;
  app: AppContext;
}

// A change hands the screens a new state, so nothing worked out for the last
// one is reused; the items that did not change keep their identity.
function viewModels({ state, app }: ViewCase): number {
  const raw: AppState = { portfolio: { ...state.portfolio }, labels: state.labels };
  const shown = withVariableAmounts(raw, app, raw);
  const overview = overviewModel(shown, app);
  const days = upcomingDays(shown, app);
  const week = periodSummary(shown, app, 'hafta');
  const calendar = calendarMonth(shown, app, monthOf(app.today), viewProjection(shown.portfolio, app));
  const summary = upcomingSummary(shown.portfolio, app);
  const payables = payableItems(shown, app);
  return overview.cards.length + days.days.length + week.adet + calendar.count + summary.week.items.length + payables.length;
}

const viewCases: ViewCase[] = [
  { state: { portfolio: samplePortfolio, labels: migrateLabelGradients(sampleLabels) }, app: { today: sampleToday, rules: trRules } },
  { state: { portfolio: realistic, labels: benchLabels(realistic) }, app },
  { state: { portfolio: scaled, labels: benchLabels(scaled) }, app },
];
const [vs, va, vb] = measure(viewCases, viewModels) as [Figures, Figures, Figures];
const viewLine = (label: string, portfolio: Portfolio, figures: Figures, target: string) =>
  `${label} ${sizeOf(portfolio).padEnd(25)} ${ms(figures.median)} ms/change     (best ${ms(figures.best)}, first ${ms(figures.first)})  ${target}`;
console.log('');
console.log('view models after a change: overview, 60 days of rows, week summary, calendar month, upcoming summary, payables');
console.log(viewLine(`(s) sample    `, samplePortfolio, vs, `target ≤ 10 (today ${sampleToday})`));
console.log(viewLine('(a) realistic', realistic, va, 'target ≤ 10'));
console.log(viewLine('(b) 20×      ', scaled, vb, ''));
console.log(`ratio (b)/(a)  ${(vb.median / va.median).toFixed(1)} (best ${(vb.best / va.best).toFixed(1)})`);

// Finance engine and view-model benchmark.
//
// What a screen pays for its figures, on a realistic small-business portfolio
// and on the same portfolio 20 and 100 times over, items and payments alike
// (the demo store's sample portfolio too):
//
// - first load: the state the screens read (trash, archive and variable bills
//   applied), the engine's figures (this month's totals, the twelve-month
//   projection, the cost ranking, the current debt) and the view models of
//   the open screens (the overview, sixty days of payment rows, this week's
//   summary, this month's calendar, the upcoming summary, the quick sheet's
//   payables), all worked out from nothing: on a deep copy of the state, which
//   no kept figure knows. Target at 20×: ≤ 150 ms.
// - one change: the same after a payment is added to one card, one loan's
//   rate row is edited or one bill is renamed, each change made on the state
//   the last one left. A change should cost about the same whatever the
//   portfolio's size. Targets: 20× ≤ 16 ms (one frame), 100× ≤ 60 ms, the
//   ratio 100×/20× ≤ 3.
//
// Run from web/:   npm run bench
// or from the root: node bench/run-ts.mjs bench/engine-bench.ts
//
// Figures are the median of many runs after a warm-up, with the best run
// beside it; "first" is the very first run in this process, which also fills
// the item-id cache.

import { addPayment } from '../web/state/mutations';
import {
  addMonths,
  cardPeriodItemId,
  monthOf,
  trRules,
  type AppContext,
  type Portfolio,
} from '../web/engine/index';
import { allOwners } from '../web/state/active-state';
import { migrateLabelGradients } from '../web/state/label-gradients';
import { sampleLabels, samplePortfolio, sampleToday } from '../web/state/sample-data';
import type { AppState } from '../web/state/store';
import { app as scaledApp, benchLabels as scaledLabels, benchPortfolio as scaledPortfolio } from '../web/test-support/bench-portfolio';
import { periodSummary, upcomingDays } from '../web/views/agenda';
import { calendarMonth } from '../web/views/calendar';
import { overviewModel } from '../web/views/overview';
import { payableItems } from '../web/views/payables';
import { upcomingSummary } from '../web/views/upcoming';
import { costRankingOfPass } from '../web/views/figures/cost-selectors';
import { currentDebtOfPass } from '../web/views/figures/debt-selectors';
import { monthTotalsOf, projectionOfPass } from '../web/views/figures/month-selectors';
import { portfolioFigures } from '../web/views/figures/portfolio-figures';
import { activeStateOf, visibleStateOf } from '../web/views/shown-state-selectors';

interface Subject {
  name: string;
  state: AppState;
  app: AppContext;
}


// Where the time of the last `screens` call went: the state the screens read,
// the engine's figures, the view models.
const stages = { state: 0, engine: 0, views: 0 };

// What the open screens work out for a state, as the application does it:
// the state the screens read, one calculation context shared by the engine's
// figures and the view models.
function screens(ham: AppState, app: AppContext): number {
  const start = performance.now();
  const aktif = activeStateOf(visibleStateOf(ham), allOwners, app);
  const stateDone = performance.now();
  const portfolio = aktif.portfolio;
  const pass = portfolioFigures(portfolio, app);
  const month = monthOf(app.today);
  const totals = monthTotalsOf(pass, month);
  const projection = projectionOfPass(pass);
  const ranking = costRankingOfPass(pass);
  const debt = currentDebtOfPass(pass);
  const engineDone = performance.now();
  const overview = overviewModel(aktif, app);
  const days = upcomingDays(aktif, app);
  const week = periodSummary(aktif, app, 'hafta');
  const calendar = calendarMonth(aktif, app, month, projection);
  const summary = upcomingSummary(portfolio, app);
  const payables = payableItems(aktif, app);
  const end = performance.now();
  Object.assign(stages, { state: stateDone - start, engine: engineDone - stateDone, views: end - engineDone });
  return (
    totals.parts.length +
    projection.minimums.length +
    ranking.ranking.length +
    debt.parts.length +
    overview.cards.length +
    days.days.length +
    week.count +
    calendar.count +
    summary.week.items.length +
    payables.length
  );
}

interface Figures {
  median: number;
  best: number;
  first: number;
}

function figuresOf(samples: number[], first: number): Figures {
  const sorted = [...samples].sort((x, y) => x - y);
  return { median: sorted[sorted.length >> 1]!, best: sorted[0]!, first };
}

function timed(run: () => unknown): number {
  const start = performance.now();
  run();
  return performance.now() - start;
}

const WARM_MS = 1_000;
const MEASURE_MS = 4_000;
const MIN_RUNS = 9;
const MAX_RUNS = 400;

// In the page each load and each change runs in a task of its own; between
// two runs the benchmark lets the task end too (untimed). Within one task a
// weak reference keeps what it points to alive, so runs chained in one task
// would keep every state before them and time a collector the page never pays.
const taskEnds = () => new Promise<void>((resolve) => setImmediate(resolve));

// Each run works everything out from a fresh deep copy; copying is not timed.
async function firstLoad(subject: Subject): Promise<Figures> {
  const fresh = () => structuredClone({ state: subject.state, app: subject.app });
  const once = fresh();
  const first = timed(() => screens(once.state, once.app));
  for (const until = performance.now() + WARM_MS; performance.now() < until; ) {
    await taskEnds();
    const copy = fresh();
    screens(copy.state, copy.app);
  }
  const samples: number[] = [];
  for (const until = performance.now() + MEASURE_MS; samples.length < MIN_RUNS || (performance.now() < until && samples.length < MAX_RUNS); ) {
    await taskEnds();
    const copy = fresh();
    samples.push(timed(() => screens(copy.state, copy.app)));
  }
  return figuresOf(samples, first);
}

type Change = (state: AppState, app: AppContext, k: number) => AppState;

// Each run makes the change on the state the previous run left, so every
// change meets figures kept from the state before it; making it is not timed.
async function oneChange(subject: Subject, change: Change): Promise<Figures & { stages: typeof stages }> {
  let state = subject.state;
  let k = 0;
  const split = { state: [] as number[], engine: [] as number[], views: [] as number[] };
  const step = async () => {
    await taskEnds();
    k += 1;
    const next = change(state, subject.app, k);
    const time = timed(() => screens(next, subject.app));
    split.state.push(stages.state);
    split.engine.push(stages.engine);
    split.views.push(stages.views);
    state = next;
    return time;
  };
  screens(state, subject.app);
  const first = await step();
  for (const until = performance.now() + WARM_MS; performance.now() < until; ) await step();
  const samples: number[] = [];
  for (const until = performance.now() + MEASURE_MS; samples.length < MIN_RUNS || (performance.now() < until && samples.length < MAX_RUNS); ) {
    samples.push(await step());
  }
  const median = (list: number[]) => [...list].sort((x, y) => x - y)[list.length >> 1]!;
  return { ...figuresOf(samples, first), stages: { state: median(split.state), engine: median(split.engine), views: median(split.views) } };
}

// ---- The changes ----

const cardsWithStatements = (p: Portfolio) => p.cards!.filter((entry) => entry.account.statements.length > 0);

const changes: [string, Change][] = [
  [
    // Run k pays one of the last twelve periods of one card, a different
    // card and period each run, so that no period gathers the runs' payments.
    'a payment added to one card',
    (state, app, k) => {
      const cards = cardsWithStatements(state.portfolio);
      const card = cards[k % cards.length]!.account.source_id;
      const target = cardPeriodItemId(card, addMonths(monthOf(app.today), -(Math.floor(k / cards.length) % 12)));
      return addPayment(state, { id: `bench-${k}`, target_type: 'statement', target_id: target, paid_on: app.today, kind: 'other', amount: 1_000 + k });
    },
  ],
  [
    "one loan's rate row edited",
    (state, app, k) => {
      const loans = state.portfolio.loans!;
      const loan = loans[0]!;
      const rates = [{ ...loan.rates[0]!, rate_monthly_bp: 200 + (k % 100) }, ...loan.rates.slice(1)];
      return {
        portfolio: { ...state.portfolio, loans: [{ ...loan, rates }, ...loans.slice(1)] },
        // An edit in the form also dates the loan's label.
        labels: new Map(state.labels).set(loan.id, { ...state.labels.get(loan.id)!, updated_at: app.today }),
      };
    },
  ],
  [
    'one bill renamed',
    (state, _app, k) => {
      const obligations = state.portfolio.obligations!;
      const index = obligations.findIndex((o) => o.kind === 'recurring');
      const bill = obligations[index]!;
      const name = `Fatura ${k}`;
      const next = [...obligations];
      next[index] = { ...bill, name };
      return {
        portfolio: { ...state.portfolio, obligations: next },
        labels: new Map(state.labels).set(bill.id, { ...state.labels.get(bill.id), name }),
      };
    },
  ],
];

// ---- Printing ----

function subjectOf(name: string, portfolio: Portfolio, labels: AppState['labels'], app: AppContext): Subject {
  return { name, state: { portfolio, labels }, app };
}

function sizeOf(portfolio: Portfolio): string {
  const items =
    (portfolio.cards?.length ?? 0) +
    (portfolio.overdrafts?.length ?? 0) +
    (portfolio.loans?.length ?? 0) +
    (portfolio.obligations?.length ?? 0) +
    (portfolio.personal_debts?.length ?? 0);
  return `${String(items).padStart(4)} items, ${String(portfolio.payments?.length ?? 0).padStart(4)} payments`;
}

const ms = (value: number) => `${value.toFixed(2).padStart(7)} ms`;

const scaled = (copies: number) => {
  const portfolio = scaledPortfolio(copies);
  return subjectOf(copies === 1 ? 'realistic' : `${copies}×`, portfolio, scaledLabels(portfolio), scaledApp);
};
const demo = subjectOf('demo sample', samplePortfolio(), migrateLabelGradients(sampleLabels), { today: sampleToday, rules: trRules });
const subjects = [demo, scaled(1), scaled(20), scaled(100)];

console.log('Engine figures and the open screens\' view models, on the state the screens read');
console.log(`(today ${scaledApp.today}; the demo sample on ${sampleToday})`);
console.log('');
console.log('first load: everything worked out from nothing');
for (const subject of subjects) {
  const figures = await firstLoad(subject);
  const target = subject.name === '20×' ? '  target ≤ 150' : '';
  console.log(
    `  ${subject.name.padEnd(12)} ${sizeOf(subject.state.portfolio)}  ${ms(figures.median)}  (best ${ms(figures.best)}, first ${ms(figures.first)})${target}`,
  );
}

console.log('');
console.log('one change: recompute and every view model of the open screens, medians (best)');
console.log(`  ${''.padEnd(30)}${subjects.map((subject) => subject.name.padStart(22)).join('')}   100×/20×`);
const perChange: number[][] = subjects.map(() => []);
const splits: string[] = [];
for (const [name, change] of changes) {
  const figures: Awaited<ReturnType<typeof oneChange>>[] = [];
  for (const subject of subjects) figures.push(await oneChange(subject, change));
  figures.forEach((f, k) => perChange[k]!.push(f.median));
  const cells = figures.map((f) => `${ms(f.median)} (${f.best.toFixed(1).padStart(5)})`.padStart(22)).join('');
  const ratio = figures[3]!.median / figures[2]!.median;
  console.log(`  ${name.padEnd(30)}${cells}   ${ratio.toFixed(1).padStart(5)}`);
  const stageCells = figures.map(({ stages: t }) =>
    `${t.state.toFixed(1)} + ${t.engine.toFixed(1)} + ${t.views.toFixed(1)}`.padStart(22),
  );
  splits.push(`  ${name.padEnd(30)}${stageCells.join('')}`);
}
const worst = perChange.map((list) => Math.max(...list));
console.log(
  `  ${'the slowest of the three'.padEnd(30)}${worst.map((value) => ms(value).padStart(22)).join('')}   ${(worst[3]! / worst[2]!).toFixed(1).padStart(5)}`,
);
console.log('  targets: 20× ≤ 16 ms (one frame), 100× ≤ 60 ms, 100×/20× ≤ 3');
console.log('');
console.log('where a change goes: state + engine figures + view models, ms (medians)');
for (const line of splits) console.log(line);
console.log('');
// Today drawn after a change needs a page: the screens benchmark times it
// ("Today, 20×: drawn after one change", target ≤ 40 ms).
console.log('one change with Today drawn after it: see `npm run bench:screens` (Today, 20×), target ≤ 40 ms');

import { addPayment } from '../web/state/mutations';
import { addMonths, cardPeriodItemId, monthOf } from '../web/engine/index';
import { allOwners } from '../web/state/active-state';
import { app, benchLabels, benchPortfolio } from '../web/test-support/bench-portfolio';
import { activeStateOf, visibleStateOf } from '../web/views/shown-state-selectors';
import { portfolioFigures } from '../web/views/figures/portfolio-figures';
import { monthTotalsOf } from '../web/views/figures/month-selectors';

const portfolio = benchPortfolio(100);
let state = { portfolio, labels: benchLabels(portfolio) };
const cards = portfolio.cards!.filter((e) => e.account.statements.length > 0);
const times: number[] = [];
for (let k = 1; k < 200; k++) {
  const card = cards[k % cards.length]!.account.source_id;
  const target = cardPeriodItemId(card, addMonths(monthOf(app.today), -(Math.floor(k / cards.length) % 12)));
  state = addPayment(state, { id: `bench-${k}`, target_type: 'statement', target_id: target, paid_on: app.today, kind: 'other', amount: 1_000 + k });
  await new Promise((r) => setImmediate(r));
  const aktif = activeStateOf(visibleStateOf(state), allOwners, app);
  const pass = portfolioFigures(aktif.portfolio, app);
  const s = performance.now();
  pass.allCells();
  times.push(performance.now() - s);
  monthTotalsOf(pass, monthOf(app.today));
}
const s = times.slice(20).sort((a, b) => a - b);
console.log('walk median', s[s.length >> 1]!.toFixed(3), 'best', s[0]!.toFixed(3));

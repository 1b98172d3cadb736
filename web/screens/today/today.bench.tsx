// Today after one change of the data: a payment recorded, then taken back,
// in turn. Each change is a new portfolio, so the shell works the Today model
// out afresh and the screen draws every panel from it; and the suggestions
// built once from a state nothing has been worked out for yet, and again
// from a state the screen has already drawn.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import type { Payment } from '../../engine';
import type { AppState } from '../../state/store';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { TodayHost } from '../../test-support/today-host';
import { buildForYouItems } from './for-you';
import { todayModel } from './today-model';

const marked: Payment = {
  id: 'bench-odeme',
  target_type: 'obligation_item',
  target_id: 'bench-hedef',
  paid_on: '2026-11-14',
  kind: 'mark_paid',
  amount: null,
};

const togglePayment = (state: AppState): AppState => {
  const payments = state.portfolio.payments ?? [];
  const next = payments.some((p) => p.id === marked.id) ? payments.filter((p) => p.id !== marked.id) : [...payments, marked];
  return { ...state, portfolio: { ...state.portfolio, payments: next } };
};

for (const [name, state] of BENCH_STATES) {
  const shell = await mountForBench(<TodayHost />, state());
  describe(`Today, ${name}`, () => {
    bench('drawn after one change', async () => {
      await act(async () => {
        await shell.actions().update(togglePayment);
      });
    });
  });

  describe(`Senin için, ${name}`, () => {
    const app = shell.state();
    bench('built from a state nothing was worked out for', () => {
      buildForYouItems({ ...app.aktif, portfolio: { ...app.aktif.portfolio } }, app.ctx);
    });
    bench('built from the state the screen drew', () => {
      const drawn = shell.state().aktif;
      todayModel(drawn, app.ctx);
      buildForYouItems(drawn, app.ctx);
    });
  });
}

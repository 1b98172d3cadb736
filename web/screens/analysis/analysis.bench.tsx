// The Analysis screen drawn cold: a fresh copy of the state each time, so no
// figure kept from an earlier drawing is reused. The model alone (overview,
// bills, profiles and the twelve trend points) is timed beside the drawing.
import { bench, describe } from 'vitest';
import { defaultRules } from '../../engine';
import { activeState } from '../../state/active-state';
import { visibleState } from '../../state/visible-state';
import { sampleToday } from '../../state/sample-data';
import type { AppState } from '../../state/store';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { analysisScreenModel, debtTrend } from './analysis-model';
import { AnalysisScreen } from './analysis-screen';

// The demo store's fixed day, on which the screen is drawn.
const DEMO_DAY = { today: sampleToday, rules: defaultRules };

const fresh = (state: AppState): AppState => ({ ...state, portfolio: { ...state.portfolio } });

for (const [name, make] of BENCH_STATES) {
  const state = make();
  describe(`analysis, ${name}`, () => {
    bench('screen drawn in the app', async () => {
      const view = await mountForBench(<AnalysisScreen />, fresh(state));
      view.unmount();
    });
    bench('model, trend included', () => {
      analysisScreenModel(activeState(visibleState(fresh(state)), 'tumu', DEMO_DAY), DEMO_DAY);
    });
    bench('twelve trend points', () => {
      debtTrend(fresh(state).portfolio, DEMO_DAY);
    });
  });
}

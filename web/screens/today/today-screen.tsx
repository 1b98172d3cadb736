// "Bugün": what is to be paid now and what needs attention. The screen only
// reads; every action opens a layer, switches the tab or opens the calendar.

import type { ComponentChildren } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { AppStateContext, useAppState, type AppStateValue } from '../../state/app-context';
import { longDateText } from '../../text/display-texts';
import { runAfterNextFrame } from '../../ui/next-frame';
import { useFirstFrameDrawn } from '../../ui/drawn-in-steps';
import { memo } from '../../ui/memo';
import { CutsPanel, MonthsChart } from './bottom-panels';
import { SpendWithCardPanel } from '../due-finder/spend-with-card-panel';
import { CardDeck } from './card-deck';
import { FirstStepsCard } from './first-steps-card';
import { ForYouPanel } from './for-you-panel';
import { PaymentsHero } from './payments-hero';
import { SummaryPanel } from './summary-panel';
import type { TodayModel } from './today-model';
import { UpcomingPanel } from './upcoming-panel';
import './today.css';

/**
 * The state the panels below are drawn from. After a change (a payment
 * marked, say) they keep the last one until the frame that shows the change
 * above them is drawn, and follow in a task of their own: the figure the user
 * just changed is not held back by the suggestions and the chart.
 */
function useStateBelow(): AppStateValue {
  const state = useAppState();
  const [below, setBelow] = useState(state);
  useEffect(() => {
    if (below === state) return;
    return runAfterNextFrame(() => setBelow(state));
  }, [state]);
  return below;
}

/** Panels below the first screenful, drawn from `state`: again only when it changes. */
const DrawnFrom = memo(function DrawnFrom({ state, children }: { state: AppStateValue; children: ComponentChildren }) {
  return <AppStateContext.Provider value={state}>{children}</AppStateContext.Provider>;
}, (before, after) => before.state === after.state);

/**
 * `onDrawn`, when given, is told the state of every drawing that leaves the
 * whole screen drawn from one state: the rows below included.
 */
export function TodayScreen({ m, onDrawn }: { m: TodayModel; onDrawn?: (state: AppStateValue) => void }) {
  // The rows below the first screenful (the upcoming payments, the
  // suggestions, the cuts and the chart) wait for the first frame: their
  // figures, the twelve months' projection and every suggestion, would
  // otherwise hold back the frame that shows what is due. Kept figures make
  // the second frame quick on later visits.
  const rowsBelow = useFirstFrameDrawn();
  const stateBelow = useStateBelow();
  const state = useAppState();
  useEffect(() => {
    if (rowsBelow && stateBelow === state) onDrawn?.(state);
  }, [rowsBelow, stateBelow, state]);
  return (
    <div class="screen">
      <header class="screen-head">
        <h1>Bugün</h1>
        <p>{longDateText(m.view.today, m.view.today)}</p>
      </header>
      <FirstStepsCard />
      <section class="row-hero">
        <PaymentsHero m={m} />
        <CardDeck cards={m.cards} />
      </section>
      <section class="row-two">
        <SpendWithCardPanel />
        <SummaryPanel m={m} />
      </section>
      {rowsBelow && (
        <>
          <section class="row-mid">
            {/* The upcoming rows follow a change at once: a row paid from
                here leaves the list in the frame that shows the payment. */}
            <UpcomingPanel />
            <DrawnFrom state={stateBelow}>
              <ForYouPanel />
            </DrawnFrom>
          </section>
          <DrawnFrom state={stateBelow}>
            <section class="row-bottom">
              <CutsPanel />
              <MonthsChart />
            </section>
          </DrawnFrom>
        </>
      )}
    </div>
  );
}

// "Bugün": what is to be paid now and what needs attention. The screen only
// reads; every action opens a layer, switches the tab or opens the calendar.

import { longDateText } from '../../text/display-texts';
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

export function TodayScreen({ m }: { m: TodayModel }) {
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
      <section class="row-mid">
        <UpcomingPanel />
        <ForYouPanel />
      </section>
      <section class="row-bottom">
        <CutsPanel />
        <MonthsChart m={m} />
      </section>
    </div>
  );
}

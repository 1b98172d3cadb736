// Every figure the Today screen reads of the state, in one place: the
// screen's panels read each through this function, and the tests ask the
// same members, so what the screen shows is what is checked.

import type { Shown } from '../../state/shown-state';
import { periodSummary, upcomingDays, type Period } from '../../views/agenda';
import { cardLimitSummary } from '../../views/card-limit-summary';
import { buildForYouItems } from './for-you';
import { nextCutsAndDues } from './statement-cuts';
import { todayChart, todayModel } from './today-model';

/** The days the upcoming panel lists after today. */
export const UPCOMING_PANEL_DAYS = 6;

/**
 * Today's figures, each worked out when its panel asks for it: the panels
 * below the first screenful are drawn a frame later and must not hold back
 * the first one.
 */
export function todayFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>) {
  return {
    model: () => todayModel(aktif, ctx),
    period: (period: Period) => periodSummary(aktif, ctx, period),
    limits: () => cardLimitSummary(aktif, ctx),
    upcoming: () => upcomingDays(aktif, ctx, UPCOMING_PANEL_DAYS),
    forYou: () => buildForYouItems(aktif, ctx),
    cuts: () => nextCutsAndDues(aktif, ctx),
    chart: () => todayChart(aktif, ctx),
  };
}

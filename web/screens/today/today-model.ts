// What the Today screen shows, worked out once per state and day.

import type { AppContext, IsoDate } from '../../engine';
import type { AppState } from '../../state/store';

export interface TodayModel {
  today: IsoDate;
}

export function todayModel(_state: AppState, ctx: AppContext): TodayModel {
  return { today: ctx.today };
}

// The overview of the state Today draws, worked out once for the summary
// panel and the suggestions.

import { overviewModel } from '../../views/overview';
import { keptPerState } from '../kept-per-state';

export const keptOverview = keptPerState(overviewModel);

// Every change on its own to the hand-worked portfolio: see test-support/each-change.ts.

import { describeEachChange } from '../test-support/each-change';

describeEachChange('the hand-worked portfolio');

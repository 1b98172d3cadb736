// Every change on its own to the demo portfolio: see test-support/each-change.ts.

import { describeEachChange } from '../test-support/each-change';

describeEachChange('the demo portfolio');

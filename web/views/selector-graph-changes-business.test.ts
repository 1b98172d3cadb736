// Every change on its own to a small business portfolio: see test-support/each-change.ts.

import { describeEachChange } from '../test-support/each-change';

describeEachChange('a small business portfolio');

// What the Payments screen reads of the state: the overview, whole.

import type { Shown } from '../../state/shown-state';
import { overviewModel, type OverviewModel } from '../../views/overview';

/** Every figure the Payments screen reads. */
export function paymentsFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>): OverviewModel {
  return overviewModel(aktif, ctx);
}

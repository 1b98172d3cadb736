// How a pay form ends: inside the quick sheet it goes back to the list (or
// reports it is done); on its own it closes its layer.

import type { Payment } from '../../engine';

export interface Gomulu {
  /** Back to the list without saving. */
  onGeri: () => void;
  /** The dialog has finished. */
  onBitti: () => void;
}

/** Called after a payment was stored, with the personal debt it was also written to. */
export type OnSaved = (record: Payment, debtId?: string | null) => void;

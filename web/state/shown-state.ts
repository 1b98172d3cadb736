// The two readings of the application state the screens are drawn from. Each
// is an `AppState` with a mark only its maker can give, so a screen or model
// that must read one cannot be handed the other, nor the state as stored.
// `visibleState` marks the first and `activeState` the second.

import type { AppContext } from '../engine';
import type { AppState } from './store';

declare const visible: unique symbol;
declare const active: unique symbol;

/** The stored state without the items in the trash, overdraft charge terms at their defaults (`data`). */
export type VisibleState = AppState & { readonly [visible]: true };

/**
 * The visible state as the screens total it (`aktif`): archived items left
 * out, variable bills at their recent mean, one profile's items when one is chosen.
 */
export type ActiveState = AppState & { readonly [active]: true };

/**
 * What a screen's figures are worked out from: the state in its three
 * readings, the day with its rules, and the profile shown ("tumu" for all).
 * Each screen's figures function reads the parts it needs of it.
 */
export interface Shown {
  ham: AppState;
  data: VisibleState;
  aktif: ActiveState;
  ctx: AppContext;
  sahip: string;
}

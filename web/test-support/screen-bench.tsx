// For the screen benchmarks: the states every screen is drawn on, and a way to
// draw components inside the application's providers.

import type { ComponentChildren } from 'preact';

import type { Labels } from '../state/item-label';
import { sampleLabels, samplePortfolio } from '../state/sample-data';
import type { AppState } from '../state/store';
import { SyncProvided } from './sync-provided';
import { benchState } from './bench-portfolio';
import { renderInApp, storeHolding, type RenderedApp } from './render-in-app';
import { syncOff } from './sync-off';
import { migrateLabelGradients } from '../state/label-gradients';

/** The demo store's sample, and the benchmark portfolio twenty times over (360 items, 1920 payments). */
export const BENCH_STATES: readonly (readonly [name: string, state: () => AppState])[] = [
  ['sample', () => ({ portfolio: samplePortfolio(), labels: migrateLabelGradients(sampleLabels) as Labels })],
  ['20×', () => benchState(20)],
];

/**
 * Draws `children` inside the application state (over a demo store holding
 * `state`, so today is the sample day) and the sync context of a page with
 * sync off, once loaded. The screens are timed, not sync: the benchmarks
 * need no backend settings.
 */
export async function mountForBench(children: ComponentChildren, state: AppState): Promise<RenderedApp> {
  return renderInApp(<SyncProvided value={syncOff}>{children}</SyncProvided>, await storeHolding(state));
}

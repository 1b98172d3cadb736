// For the screen benchmarks: the states every screen is drawn on, and a way to
// draw components inside the application's providers.

import type { ComponentChildren } from 'preact';
import { migrateLabelGradients } from '../engine';
import type { Labels } from '../state/item-label';
import { sampleLabels, samplePortfolio } from '../state/sample-data';
import type { AppState } from '../state/store';
import { benchState } from './bench-portfolio';
import { renderWithState, type RenderedApp } from './render-in-app';

/** The demo store's sample, and the benchmark portfolio twenty times over (360 items, 1920 payments). */
export const BENCH_STATES: readonly (readonly [name: string, state: () => AppState])[] = [
  ['sample', () => ({ portfolio: samplePortfolio, labels: migrateLabelGradients(sampleLabels) as Labels })],
  ['20×', () => benchState(20)],
];

/** Draws `children` inside the application state over `state` (see renderWithState). */
export const mountForBench: (children: ComponentChildren, state: AppState) => Promise<RenderedApp> = renderWithState;

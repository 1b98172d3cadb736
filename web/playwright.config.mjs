// The browser tests (e2e/browser.spec.mjs says how they are written and run).
// Each test has a home folder, test hosts and browser contexts of its own, so
// they run in parallel workers: PELKO_JOBS of them, else one per core.

import { availableParallelism } from 'node:os';
import { defineConfig } from '@playwright/test';

export default defineConfig({
  testDir: 'e2e',
  testMatch: 'browser.spec.mjs',
  outputDir: 'test-results',
  globalSetup: './e2e/harness/global-setup.mjs',
  fullyParallel: true,
  workers: Number(process.env.PELKO_JOBS) || availableParallelism(),
  // A guard against hangs, not a speed limit.
  timeout: 90_000,
  forbidOnly: true,
  // A failed test runs once more with a trace recorded (recording every
  // test's costs about a seventh of the run); it fails the run either way,
  // a pass the second time included.
  retries: 1,
  failOnFlakyTests: true,
  use: { trace: 'on-first-retry' },
  reporter: [['list']],
});

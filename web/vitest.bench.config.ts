// Screen benchmarks, run by `npm run bench:screens` in happy-dom.
//
// Each screen keeps its benchmark beside it, named after the screen:
// web/screens/<screen>/<screen>.bench.tsx (the shell's is web/app/shell.bench.tsx).
// A benchmark draws its screen, or times the interaction its issue names, on
// the two states of test-support/screen-bench.tsx: the demo store's sample and
// the benchmark portfolio twenty times over. Figures are printed, never
// asserted. After these, bench/page-bench.mjs prints the built sizes and the
// time Chromium takes to the first screen.

import { defineConfig } from 'vitest/config';
import page from './vite.config';

export default defineConfig({
  root: import.meta.dirname,
  // As in vite.config.ts.
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  // The backend settings the page is built with; the sync provider reads them when loaded.
  define: page.define,
  test: {
    include: [],
    environment: 'happy-dom',
    benchmark: { include: ['{app,screens,forms,import,setup}/**/*.bench.tsx'] },
  },
});

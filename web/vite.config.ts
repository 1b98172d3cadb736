import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: import.meta.dirname,
  base: '/',
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  server: { port: 5210, strictPort: true },
  test: {
    include: ['{engine,text,state,storage,sync,views,ui,forms,import,screens,setup,app,test-support}/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});

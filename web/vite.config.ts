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
    include: ['{engine,services,shell,screens,forms,import,setup}/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});

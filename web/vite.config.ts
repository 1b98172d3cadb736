import { createHash } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The hosted backend's address and publishable key: config/backend.json, or
// PELKO_BACKEND_URL and PELKO_BACKEND_KEY at build time. The host's
// content-security policy takes its backend origin from the same settings.
function backendSettings(): { url: string; anahtar: string } {
  const file = JSON.parse(readFileSync(new URL('../config/backend.json', import.meta.url), 'utf8'));
  const url = (process.env.PELKO_BACKEND_URL ?? file.url).replace(/\/+$/, '');
  const anahtar = process.env.PELKO_BACKEND_KEY ?? file.anahtar;
  const { protocol, hostname, pathname, search, hash } = new URL(url);
  const loopback = hostname === '127.0.0.1' || hostname === 'localhost' || hostname === '[::1]';
  if (!(protocol === 'https:' || (protocol === 'http:' && loopback)) || pathname !== '/' || search || hash) {
    throw new Error(`backend address must be an https origin (http only on loopback): ${url}`);
  }
  if (!/^[\x21-\x7e]+$/.test(anahtar)) throw new Error('backend key must be printable ASCII without blanks');
  return { url, anahtar };
}

// The page's chunk (the shell and Today), and the chunks it imports, are
// fetched and compiled beside the small first script while the vault opens,
// and evaluated once the first script asks for them. The screens' chunks are
// left to the page, which loads them once Today is drawn: fetched with the
// page's chunk they held back its compilation and the vault's answers, and
// Today's first frame waited for both.
const PAGE_CHUNK = /\/app\/start-page\.tsx$/;

function preloadPageChunk(): Plugin {
  return {
    name: 'preload-page-chunk',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle, chunk: entry }) {
        if (!bundle || !entry) return [];
        const imports = new Map<string, readonly string[]>();
        for (const item of Object.values(bundle)) if (item.type === 'chunk') imports.set(item.fileName, item.imports);
        // The first script and what it imports statically are already asked for.
        const asked = new Set([entry.fileName, ...entry.imports]);
        const files: string[] = [];
        const add = (file: string) => {
          if (asked.has(file)) return;
          asked.add(file);
          files.push(file);
          for (const dep of imports.get(file) ?? []) add(dep);
        };
        for (const item of Object.values(bundle)) {
          if (item.type === 'chunk' && item.isDynamicEntry && PAGE_CHUNK.test(item.facadeModuleId ?? '')) add(item.fileName);
        }
        return files.map((file) => ({
          tag: 'link',
          attrs: { rel: 'modulepreload', crossorigin: true, href: `/${file}` },
          injectTo: 'head' as const,
        }));
      },
    },
  };
}

// What names this build of the page: its version and a digest of every
// source file that goes into it, and of the packages' lock. The page keeps
// what it drew under it, and draws nothing kept by another build.
const PAGE_FOLDERS = ['engine', 'text', 'state', 'storage', 'sync', 'views', 'ui', 'forms', 'import', 'screens', 'setup', 'app'];

function buildName(): string {
  const root = import.meta.dirname;
  const digest = createHash('sha256');
  const add = (file: string) => digest.update(file).update('\0').update(readFileSync(path.join(root, file))).update('\0');
  const walk = (folder: string) => {
    const entries = readdirSync(path.join(root, folder), { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1));
    for (const entry of entries) {
      const file = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (!/\.(test|bench)\.tsx?$/.test(entry.name)) add(file);
    }
  };
  for (const folder of PAGE_FOLDERS) walk(folder);
  for (const file of ['index.html', 'package-lock.json', 'vite.config.ts']) add(file);
  const { version } = JSON.parse(readFileSync(path.join(root, 'package.json'), 'utf8'));
  return `${version}+${digest.digest('hex').slice(0, 16)}`;
}

export default defineConfig({
  root: import.meta.dirname,
  base: '/',
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  plugins: [preloadPageChunk()],
  define: { __PELKO_BACKEND__: JSON.stringify(backendSettings()), __PELKO_BUILD__: JSON.stringify(buildName()) },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    // One style sheet for the whole page, chunks or not: the screens' sheets
    // keep their order in the cascade and a screen is never drawn unstyled.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
  },
  server: { port: 5210, strictPort: true },
  test: {
    include: ['{engine,text,state,storage,sync,views,ui,forms,import,screens,setup,app,test-support,e2e}/**/*.test.{ts,tsx}'],
    environment: 'node',
    setupFiles: ['test-support/settle-frames.ts'],
    // Each file still gets a fresh module graph and environment, in a worker
    // thread: starting one costs about a quarter less CPU than a child process.
    pool: 'threads',
    // A guard against hangs, not a speed limit: a loaded machine runs the
    // crypto-heavy cases many times slower than an idle one.
    testTimeout: 30_000,
  },
});

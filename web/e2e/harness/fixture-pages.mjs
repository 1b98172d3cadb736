// Pages that show one component of the page's own code outside the
// application, for behaviour that needs a real layout engine (focus, inert,
// pointer presses). Each web/e2e/fixtures/<name>.tsx renders into #root. They
// are bundled once per run, before the workers start (buildFixturePages, in
// the browser tests' global set-up, which names the folder in
// PELKO_E2E_FIXTURE_PAGES), and served on the test host's origin beside the
// built page's style sheet, so they look as in the window.

import { mkdtemp, readdir, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { webDir } from './host.mjs';

const fixturesDir = path.join(webDir, 'e2e', 'fixtures');
const PREFIX = '/__fixture/';

/** Bundles every fixture page into a new temporary folder; returns the folder. */
export async function buildFixturePages() {
  const names = (await readdir(fixturesDir)).filter((f) => f.endsWith('.tsx')).map((f) => f.slice(0, -4));
  const outDir = await mkdtemp(path.join(tmpdir(), 'pelko-fixtures-'));
  const { build } = await import('vite');
  await build({
    configFile: path.join(webDir, 'vite.config.ts'),
    logLevel: 'error',
    publicDir: false,
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      copyPublicDir: false,
      lib: { entry: Object.fromEntries(names.map((n) => [n, path.join(fixturesDir, `${n}.tsx`)])), formats: ['es'] },
    },
  });
  return outDir;
}

// The built page's style sheet, read once.
let styleSheet;

/** Shows the fixture `name` in `page`, served on `origin`; resolves once #root has content. */
export async function openFixture(page, origin, name) {
  const outDir = process.env.PELKO_E2E_FIXTURE_PAGES;
  if (!outDir) throw new Error('the fixture pages are not built (PELKO_E2E_FIXTURE_PAGES)');
  styleSheet ??= readFile(path.join(webDir, 'dist', 'index.html'), 'utf8').then((page) => page.match(/href="(\/assets\/[^"]+\.css)"/)?.[1]);
  const sheetPath = await styleSheet;
  await page.route(`${origin}${PREFIX}**`, async (route) => {
    const file = new URL(route.request().url()).pathname.slice(PREFIX.length);
    if (file === `${name}.html`) {
      const sheet = sheetPath ? `<link rel="stylesheet" href="${sheetPath}">` : '';
      await route.fulfill({
        contentType: 'text/html; charset=utf-8',
        body: `<!doctype html><html lang="tr"><head><meta charset="utf-8">${sheet}<script type="module" src="${PREFIX}${name}.js"></script></head><body><div id="root"></div></body></html>`,
      });
      return;
    }
    if (file.includes('..')) return route.abort();
    await route.fulfill({ contentType: 'text/javascript', body: await readFile(path.join(outDir, file)) });
  });
  await page.goto(`${origin}${PREFIX}${name}.html`);
  await page.locator('#root > *').first().waitFor();
}

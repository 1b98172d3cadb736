// The Debian Chromium, headless, with nothing that reaches the network on its
// own. Never a browser that a tool downloads. The browser tests' workers
// (world.mjs) and the benchmarks launch it with the same options.

import { chromium } from 'playwright-core';

export const chromiumPath = '/usr/bin/chromium';

// Chromium heeds only the last --disable-features it is given: the features
// turned off here are added to those Playwright turns off itself.
const OFF_FEATURES = [
  // A headless Chromium still builds its omnibox pop-ups (pages of their own,
  // ~260 requests in a second renderer) for every new context, in the middle
  // of the page's load: they would compete with the page for the CPU.
  'PreloadTopChromeWebUI',
  'WebUIOmniboxPopup',
  'WebUIOmniboxFullPopup',
  'WebUIOmniboxAimPopup',
];

/** Playwright's own --disable-features argument for this Chromium, read from a launch without one of ours. */
async function playwrightFeatureArg(browserType) {
  const server = await browserType.launchServer({ executablePath: chromiumPath, headless: true });
  try {
    return server.process().spawnargs.find((arg) => arg.startsWith('--disable-features='));
  } finally {
    await server.close();
  }
}

/**
 * Options for browserType.launch(). Playwright's own switches already keep the
 * browser off the network (no background networking, component updates, sync
 * or first-run pages; a fresh profile, no sandbox); these add the rest.
 */
export async function launchOptions(browserType = chromium) {
  const theirs = await playwrightFeatureArg(browserType);
  const features = [theirs?.slice('--disable-features='.length), ...OFF_FEATURES].filter(Boolean).join(',');
  return {
    executablePath: chromiumPath,
    headless: true,
    // Scroll bars take their room as in the window, where the main area draws
    // its own bar beside the screen: Playwright's headless default hides every
    // bar, which would lay each page out wider than the window does. (The
    // other scrolling areas get Chromium's bars, wider than the window's
    // overlay ones: the layouts are checked a little narrower, never wider.)
    ignoreDefaultArgs: ['--hide-scrollbars', ...(theirs ? [theirs] : [])],
    args: ['--disable-gpu', '--disable-quic', `--disable-features=${features}`],
  };
}

export async function launchBrowser() {
  return chromium.launch(await launchOptions());
}

/** A fresh browser context. */
export function newContext(browser) {
  return browser.newContext();
}

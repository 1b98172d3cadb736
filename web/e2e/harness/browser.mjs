// The Debian Chromium, headless, with nothing that reaches the network on its
// own. Never a browser that a tool downloads.

import { chromium } from 'playwright-core';

export const chromiumPath = '/usr/bin/chromium';

const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  '--disable-quic',
  // A headless Chromium still builds its own omnibox pop-up (a page of its
  // own, ~260 requests in a second renderer) for every new window, in the
  // middle of the page's load: it would compete with the page for the CPU.
  '--disable-features=PreloadTopChromeWebUI',
];

export function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
}

/** A fresh browser context. */
export function newContext(browser) {
  return browser.newContext();
}

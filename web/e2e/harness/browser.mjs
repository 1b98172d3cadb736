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
];

export function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
}

/**
 * A fresh browser context. It asks for replies as they are: the window's own
 * scheme serves the page uncompressed, while the test host's HTTP server
 * would Brotli-compress every reply at its slowest setting for a browser that
 * accepts it (seconds for a large record list), which no user ever waits for.
 */
export function newContext(browser) {
  return browser.newContext({ extraHTTPHeaders: { 'Accept-Encoding': 'identity' } });
}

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
  // A headless Chromium still builds its own omnibox pop-ups (pages of their
  // own, ~300 requests in a second renderer) for every new window, in the
  // middle of the page's load: they would compete with the page for the CPU.
  // Preloading them off is not enough; each pop-up has a switch of its own.
  '--disable-features=PreloadTopChromeWebUI,WebUIOmniboxPopup,WebUIOmniboxFullPopup,WebUIOmniboxAimPopup',
];

export function launchBrowser() {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs });
}

/** A fresh browser context. */
export function newContext(browser) {
  return browser.newContext();
}

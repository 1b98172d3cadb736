// The pairing QR code as a phone camera sees it: QrCode drawn in Chromium on
// the dark page background, read back from a screenshot of the picture.
// The component is rendered here with Node (the TypeScript sources through
// the benchmarks' module hooks) and its markup put into the page as it is.

import assert from 'node:assert/strict';
import { register } from 'node:module';
import { photographQr } from '../harness/qr-photo.mjs';

register('../../../bench/ts-hooks.mjs', import.meta.url);
const { QrCode } = await import('../../ui/qr-code.tsx');
const { newPairingCode, pairingQrText } = await import('../../sync/pairing/pairing-code.ts');
const { domRenderer } = await import('../../test-support/dom-render.ts');

function qrMarkup(metin) {
  const dom = domRenderer();
  try {
    return dom.draw(QrCode, { metin }).outerHTML;
  } finally {
    dom.close();
  }
}

export default [
  {
    name: 'the pairing QR code, drawn and photographed on a dark page, reads back as its text',
    store: 'demo',
    run: async ({ page }) => {
      const metin = pairingQrText(newPairingCode());
      const markup = qrMarkup(metin);
      const modules = Number(/viewBox="0 0 (\d+) \1"/.exec(markup)?.[1]);
      assert.ok(modules > 0, 'no square view box');
      // Whole pixels per module, as a screen draws it at its usual size.
      await page.setContent(
        `<!doctype html><body style="margin:0;padding:24px;background:#0c1426"><div style="width:${modules * 5}px;line-height:0">${markup}</div></body>`,
      );
      const read = await photographQr(page, page.locator('svg[role="img"][aria-label="Eşleştirme karekodu"]'));
      assert.equal(read, metin);
      assert.equal(read.split(':').length, 4);
    },
  },
];

// QrCode benchmark: the QR code of a pairing text drawn into a happy-dom
// document (target ≤ 5 ms). Every run draws a new code, as the pairing panel
// does, and unmounts it again.
//
// Run from web/:   npm run bench
// or from the root: node bench/run-ts.mjs bench/qr-bench.ts
//
// Prints the median of several runs after a warm-up, and the best run.

import { newPairingCode, pairingQrText } from '../web/sync/pairing/pairing-code';
import { domRenderer } from '../web/test-support/dom-render';
import { QrCode } from '../web/ui/qr-code';

const WARM_UP = 20;
const RUNS = 200;

const texts = Array.from({ length: WARM_UP + RUNS }, () => pairingQrText(newPairingCode()));
const dom = domRenderer();
const times: number[] = [];
let squares = 0;
texts.forEach((metin, k) => {
  const start = performance.now();
  const svg = dom.draw(QrCode, { metin });
  const elapsed = performance.now() - start;
  squares += svg?.querySelector('path')?.getAttribute('d')?.split('M').length ?? 0;
  dom.clear();
  if (k >= WARM_UP) times.push(elapsed);
});
dom.close();
if (squares === 0) throw new Error('no QR code was drawn');

times.sort((a, b) => a - b);
const ms = (value: number) => value.toFixed(2).padStart(8);
console.log(`qr: ${texts[0]!.length}-character pairing texts, ${RUNS} runs`);
console.log(
  `${'QrCode of a pairing text (happy-dom)'.padEnd(44)} ${ms(times[RUNS >> 1]!)} ms  (best ${ms(times[0]!)})  target ≤ 5`,
);

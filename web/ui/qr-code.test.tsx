// @vitest-environment happy-dom
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { modulesOf, readQrBytes } from '../test-support/qr-reader';
import { QrCode } from './qr-code';

const PAIRING_TEXT = 'pelko-esle:1:6f1c2a9e-3b4d-4e5f-8a6b-7c8d9e0f1a2b:q3Zk8N0xV7mR2pL5tY9wB4cF6hJ1sD8gK0aE3uI7oP2';

function drawn(metin: string): SVGSVGElement {
  const host = document.createElement('div');
  render(<QrCode metin={metin} />, host);
  return host.querySelector('svg')!;
}

describe('QrCode', () => {
  it('is one labelled picture: a white square and one path of unit squares, crisp', () => {
    const svg = drawn(PAIRING_TEXT);
    expect(svg.getAttribute('class')).toBe('py-karekod');
    expect(svg.getAttribute('role')).toBe('img');
    expect(svg.getAttribute('aria-label')).toBe('Eşleştirme karekodu');
    expect(svg.getAttribute('shape-rendering')).toBe('crispEdges');
    // 93 bytes at level M need version 6 (41 modules); with the quiet zone 47.
    expect(svg.getAttribute('viewBox')).toBe('0 0 47 47');
    expect([...svg.children].map((child) => child.tagName.toLowerCase())).toEqual(['rect', 'path']);
    const rect = svg.querySelector('rect')!;
    expect([rect.getAttribute('width'), rect.getAttribute('height'), rect.getAttribute('fill')]).toEqual(['47', '47', '#fff']);
    expect(svg.querySelector('path')!.getAttribute('fill')).toBe('#111');
  });

  it('leaves three light modules on every side', () => {
    const { size, dark } = modulesOf(drawn(PAIRING_TEXT));
    const edge = (k: number) => k < 3 || k >= size - 3;
    const darkOnEdge = dark.flatMap((row, y) => row.map((on, x) => on && (edge(x) || edge(y)))).some(Boolean);
    expect(darkOnEdge).toBe(false);
    expect(dark[3]![3]).toBe(true); // the finder pattern's corner
  });

  it.each([
    ['a pairing text', PAIRING_TEXT],
    ['Turkish letters, as UTF-8', 'Ödeme ğüşıİç'],
    ['one character', 'a'],
  ])('%s reads back from the drawn picture', (_, metin) => {
    expect(readQrBytes(drawn(metin))).toEqual([...new TextEncoder().encode(metin)]);
  });
});

// @vitest-environment happy-dom
import type { ComponentChild } from 'preact';
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { DebtTrendChart } from './debt-trend-chart';
import { DistributionRing } from './distribution-ring';
import { MinimumsChart, type MinimumsMonth } from './minimums-chart';

function draw(node: ComponentChild): HTMLElement {
  const root = document.createElement('div');
  render(node, root);
  return root;
}

const months = (values: number[], heavy: number[] = []): MinimumsMonth[] =>
  values.map((v, i) => ({ ay: `2027-${String(i + 1).padStart(2, '0')}`, v, vurgu: heavy.includes(i), metin: `₺${v / 100}` }));

/** The points a bar's path passes, and the top its arc reaches. */
function barShape(d: string): { ys: number[]; top: number } {
  const arc = /A([\d.]+) ([\d.]+) 0 0 1 ([\d.]+) ([\d.]+)/.exec(d)!;
  const ys = [...d.matchAll(/[ML][\d.]+ ([\d.]+)/g)].map((m) => Number(m[1]));
  return { ys: [...ys, Number(arc[4])], top: Number(arc[4]) - Number(arc[2]) };
}

describe('MinimumsChart', () => {
  // Twelve months, largest 1.000.000: a month of 50.000 (5 %) stands 7 units
  // tall, less than the half width of 11.
  const values = [0, 50_000, 1_000_000, 500_000, 500_000, 500_000, 500_000, 500_000, 500_000, 500_000, 500_000, 500_000];
  const root = draw(<MinimumsChart veriler={months(values, [2])} ton="#1FA855" ortalama={500_000} />);
  const bars = [...root.querySelectorAll('g[role="listitem"]')];
  const path = (i: number) => bars[i]!.querySelector('path')!.getAttribute('d')!;

  it.each([
    ['a zero month keeps a nub on the baseline', 0, 144],
    ['a small month is all arc', 1, 141],
    ['the largest month reaches the top', 2, 8],
  ])('%s', (_, index, top) => {
    const shape = barShape(path(index));
    expect(Math.max(...shape.ys)).toBe(148);
    expect(shape.top).toBeCloseTo(top, 5);
  });

  it('announces each month, heavy ones as such, and colours heavy bars amber', () => {
    expect(bars).toHaveLength(12);
    expect(bars[2]!.getAttribute('aria-label')).toBe('Mar: ₺10000, sıkışık ay');
    expect(bars[2]!.querySelector('title')!.textContent).toBe('Mar: ₺10000');
    expect(bars[2]!.querySelector('path')!.getAttribute('fill')).toBe('#F59E0B');
    expect(bars[3]!.getAttribute('aria-label')).toBe('Nis: ₺5000');
    expect(bars[3]!.querySelector('path')!.getAttribute('fill')).toBe('#1FA855');
  });

  it('draws the average across and labels every third month and the last', () => {
    expect(root.querySelector('.an-ort')!.getAttribute('y1')).toBe('78');
    expect([...root.querySelectorAll('.an-etiket')].map((t) => [t.textContent, t.getAttribute('x')])).toEqual([
      ['Oca', '26.7'],
      ['Nis', '186.7'],
      ['Tem', '346.7'],
      ['Eki', '506.7'],
      ['Ara', '613.3'],
    ]);
  });
});

describe('DebtTrendChart', () => {
  const points = [300, 300, 400, 500, 400, 200, 180, 160, 150, 150, 150, 100].map((tutar, i) => ({
    ay: `2026-${String(i + 1).padStart(2, '0')}`,
    tutar: tutar * 1000,
    gelecek: i > 5,
  }));
  const root = draw(<DebtTrendChart noktalar={points} bugun={5} ton="#3B82F6" />);
  const paths = [...root.querySelectorAll('path')].map((p) => p.getAttribute('d')!);

  it('draws the past solid down to the floor, the future dashed from today, the dot on today', () => {
    // lo = 85.000, hi = 500.000: 500.000 at y 10, 100.000 at y 189,3.
    expect(paths[1]).toBe('M10 99.6 L117.3 99.6 L224.5 54.8 L331.8 10 L439.1 54.8 L546.4 144.5');
    expect(paths[0]).toBe(`${paths[1]} L546.4 206 L10 206 Z`);
    expect(paths[2]!.startsWith('M546.4 144.5 L653.6 153.4')).toBe(true);
    expect(paths[2]!.endsWith('L1190 189.3')).toBe(true);
    expect(root.querySelector('path[stroke-dasharray="7 8"]')!.getAttribute('d')).toBe(paths[2]);
    const dot = root.querySelector('.an-nokta')!;
    expect([dot.getAttribute('cx'), dot.getAttribute('cy')]).toEqual(['546.4', '144.5']);
  });

  it('anchors the first label at its start and the last at its end', () => {
    expect([...root.querySelectorAll('.an-etiket')].map((t) => [t.textContent, t.getAttribute('text-anchor')])).toEqual([
      ['Oca', 'start'],
      ['Nis', 'middle'],
      ['Tem', 'middle'],
      ['Eki', 'middle'],
      ['Ara', 'end'],
    ]);
  });
});

describe('DistributionRing', () => {
  const arcs = (root: HTMLElement) =>
    [...root.querySelectorAll('circle[stroke-dasharray]')].map((c) => [
      c.getAttribute('stroke-dasharray')!.split(' ').map(Number),
      Number(c.getAttribute('stroke-dashoffset')),
    ]);
  // Size 120, thickness 20: radius 50.
  const circumference = 2 * Math.PI * 50;

  it('draws a single share as a full ring without a gap', () => {
    const [[dash, offset]] = arcs(draw(<DistributionRing dilimler={[{ renk: '#3B82F6', pay: 1 }]} boyut={120} kalinlik={20} />)) as [
      [number[], number],
    ];
    expect(dash[0]).toBeCloseTo(circumference, 9);
    expect(offset).toBe(0);
  });

  it('leaves a gap of 3 after each of several shares, each starting where the previous share ended', () => {
    const drawn = arcs(
      draw(
        <DistributionRing
          dilimler={[
            { renk: '#3B82F6', pay: 0.75 },
            { renk: '#38BDF8', pay: 0.25 },
          ]}
          boyut={120}
          kalinlik={20}
        />,
      ),
    );
    expect(drawn.map(([dash]) => (dash as number[])[0])).toEqual([0.75 * circumference - 3, 0.25 * circumference - 3]);
    expect(drawn.map(([, offset]) => offset)).toEqual([0, -0.75 * circumference]);
  });

  it('draws only the track for no share', () => {
    const root = draw(<DistributionRing dilimler={[]} boyut={58} kalinlik={8} />);
    expect(arcs(root)).toEqual([]);
    expect(root.querySelector('.an-halka-iz')!.getAttribute('r')).toBe('25');
  });
});

// @vitest-environment happy-dom
import { render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { LimitRing } from './limit-ring';

const root = document.createElement('div');
document.body.append(root);
afterEach(() => render(null, root));

function drawn(used: number, boyut?: number) {
  render(<LimitRing used={used} {...(boyut === undefined ? {} : { boyut })} />, root);
  const ring = root.querySelector<HTMLElement>('.kt-halka')!;
  const [track, value] = [...ring.querySelectorAll('circle')];
  const stops = [...ring.querySelectorAll('stop')].map((stop) => stop.getAttribute('stop-color'));
  const [arc, gap] = value!.getAttribute('stroke-dasharray')!.split(' ').map(Number);
  return { ring, track: track!, value: value!, stops, arc: arc!, gap: gap! };
}

describe('LimitRing', () => {
  it.each([
    [1.2, ['#ff9a8a', '#ff5c5c'], '%120', 'Limitin yüzde 120 kadarı dolu'],
    [1, ['#ff9a8a', '#ff5c5c'], '%100', 'Limitin yüzde 100 kadarı dolu'],
    [0.8, ['#ffc46b', '#ff9640'], '%80', 'Limitin yüzde 80 kadarı dolu'],
    [0.5, ['#fff07a', '#ffd23f'], '%50', 'Limitin yüzde 50 kadarı dolu'],
    [0.49, ['#8ef0a8', '#4ade80'], '%49', 'Limitin yüzde 49 kadarı dolu'],
  ])('at %s draws the pair %j and reads %s', (used, pair, figure, name) => {
    const { ring, stops } = drawn(used);
    expect(stops).toEqual(pair);
    expect(ring.querySelector('b')!.textContent).toBe(figure);
    expect(ring.getAttribute('aria-label')).toBe(name);
    expect(ring.getAttribute('role')).toBe('img');
  });

  it('draws a full circle for a share above 1 and almost nothing for 0', () => {
    const full = drawn(1.2);
    expect(full.arc).toBeCloseTo(full.gap);
    expect(drawn(0).arc).toBe(0.001);
  });

  it('at 92 pixels has a stroke of 10 and a radius of 41 around the centre', () => {
    const { ring, track, value } = drawn(0.3, 92);
    expect(ring.style.width).toBe('92px');
    for (const circle of [track, value]) {
      expect([circle.getAttribute('cx'), circle.getAttribute('cy'), circle.getAttribute('r'), circle.getAttribute('stroke-width')]).toEqual([
        '46',
        '46',
        '41',
        '10',
      ]);
    }
    const { arc, gap } = drawn(0.3, 92);
    expect(gap).toBeCloseTo(2 * Math.PI * 41);
    expect(arc).toBeCloseTo(0.3 * 2 * Math.PI * 41);
  });

  it('is 104 pixels by default, with its stroke rounded to a whole pixel', () => {
    const { ring, track } = drawn(0.3);
    expect(ring.style.height).toBe('104px');
    expect(track.getAttribute('stroke-width')).toBe('11');
    expect(track.getAttribute('r')).toBe('46.5');
  });
});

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

  it('gives each of two rings on one page its own colours', () => {
    render(
      <>
        <LimitRing used={0.3} />
        <LimitRing used={1.2} />
      </>,
      root,
    );
    const rings = [...root.querySelectorAll('.kt-halka')];
    const ids = rings.map((ring) => ring.querySelector('linearGradient')!.id);
    expect(new Set(ids).size).toBe(2);
    // Each value circle is painted by its own ring's gradient.
    rings.forEach((ring, k) => expect(ring.querySelector('.kt-halka-deger')!.getAttribute('stroke')).toBe(`url(#${ids[k]})`));
    expect(root.querySelectorAll(`[id="${ids[1]}"] stop`)[0]!.getAttribute('stop-color')).toBe('#ff9a8a');
  });

  it('draws a full circle for a share above 1 and almost nothing for 0', () => {
    const full = drawn(1.2);
    expect(full.arc).toBeCloseTo(full.gap);
    expect(drawn(0).arc).toBe(0.001);
  });

  it.each([[92], [undefined]])('at size %s fills to its fraction, inside its box, around the centre', (boyut) => {
    const { ring, track, value, arc, gap } = drawn(0.3, boyut);
    const size = parseFloat(ring.style.width);
    expect(ring.style.height).toBe(ring.style.width);
    for (const circle of [track, value]) {
      const attr = (name: string) => Number(circle.getAttribute(name));
      expect([attr('cx'), attr('cy')]).toEqual([size / 2, size / 2]);
      // The stroke stays inside the box and is a whole pixel wide.
      expect(attr('r') + attr('stroke-width') / 2).toBeCloseTo(size / 2);
      expect(Number.isInteger(attr('stroke-width'))).toBe(true);
    }
    const radius = Number(value.getAttribute('r'));
    expect(gap).toBeCloseTo(2 * Math.PI * radius);
    expect(arc / gap).toBeCloseTo(0.3);
  });
});

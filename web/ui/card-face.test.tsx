// @vitest-environment happy-dom
import type { ComponentChild } from 'preact';
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import type { CardFaceProps } from './card-face';
import { CardFace } from './card-face';

function draw(node: ComponentChild): HTMLElement {
  const root = document.createElement('div');
  render(node, root);
  return root;
}

const face = (props: CardFaceProps) => draw(<CardFace {...props} />);
const text = (root: HTMLElement, selector: string) => root.querySelector(selector)?.textContent ?? null;

describe('CardFace', () => {
  it('draws bank, program, number, name, owner and the contactless mark', () => {
    const root = face({ bank: 'Garanti', program: 'Bonus', name: 'Ayşe Yılmaz', owner: 'Kişisel', last4: '4821' });
    expect(root.firstElementChild!.className).toBe('ky');
    expect(text(root, '.ky-bank b')).toBe('Garanti');
    expect(text(root, '.ky-bank i')).toBe('Bonus');
    expect(text(root, '.ky-no')).toBe('•••• •••• •••• 4821');
    expect(text(root, '.ky-name b')).toBe('Ayşe Yılmaz');
    expect(text(root, '.ky-name i')).toBe('Kişisel');
    expect(root.querySelector('.ky-top .ky-temassiz')).not.toBeNull();
    expect(root.querySelector('.ky-ag')).toBeNull();
    expect(root.querySelector('.ky-pasif')).toBeNull();
  });

  it.each([undefined, ''])('without last four digits (%j) shows four dots', (last4) => {
    expect(text(face({ name: 'Kart', last4 }), '.ky-no')).toBe('•••• •••• •••• ••••');
  });

  it('leaves out program and owner when not given', () => {
    const root = face({ bank: 'Akbank', name: 'Axess' });
    expect(root.querySelector('.ky-bank i')).toBeNull();
    expect(root.querySelector('.ky-name i')).toBeNull();
  });

  it('shows a given badge instead of the contactless mark', () => {
    const root = face({ name: 'Kart', badge: <span class="rozet">Ek</span> });
    expect(text(root, '.ky-top .rozet')).toBe('Ek');
    expect(root.querySelector('.ky-temassiz')).toBeNull();
  });

  it('is grey with "Pasif" when inactive', () => {
    const root = face({ name: 'Kart', inactive: true });
    expect(root.firstElementChild!.className).toBe('ky pasif');
    expect(text(root, '.ky-face > .ky-pasif')).toBe('Pasif');
  });

  it.each([
    // network, classes, text, what a screen reader reads (the text, or the drawing's label)
    ['visa', 'ky-ag visa', 'VISA', 'VISA'],
    ['troy', 'ky-ag troy', 'troy', 'troy'],
    ['amex', 'ky-ag amex', 'AMEX', 'AMEX'],
    ['mastercard', 'ky-ag', '', 'Mastercard'],
    // Any other stored network reads AMEX and borrows no class of the page.
    ['modal-backdrop', 'ky-ag', 'AMEX', 'AMEX'],
  ])('network %s', (network, classes, shown, label) => {
    const mark = face({ name: 'Kart', network }).querySelector<HTMLElement>('.ky-bottom .ky-ag')!;
    expect(mark.className).toBe(classes);
    expect(mark.textContent).toBe(shown);
    expect(mark.getAttribute('aria-label') ?? mark.textContent).toBe(label);
    // A plain span carries no label of its own.
    expect(mark.hasAttribute('aria-label')).toBe(mark.getAttribute('role') === 'img');
  });

  it('draws Mastercard as two circles in an image', () => {
    const mark = face({ name: 'Kart', network: 'mastercard' }).querySelector('.ky-ag')!;
    expect(mark.getAttribute('role')).toBe('img');
    expect([...mark.querySelectorAll('circle')].map((c) => c.getAttribute('fill'))).toEqual(['#eb001b', '#f79e1b']);
  });

  it.each([
    [undefined, 'var(--sir-patlican)'],
    ['var(--grad-card-orange)', 'var(--sir-kiremit)'],
    ['linear-gradient(155deg, #2fb86e 0%, #00843d 48%, #004f24 100%)', 'linear-gradient(155deg, #2fb86e 0%, #00843d 48%, #004f24 100%)'],
    ['url(data:image/png;base64,AAAA)', 'var(--sir-patlican)'],
  ])('gradient %j paints %s', (gradient, background) => {
    expect(face({ name: 'Kart', gradient }).querySelector<HTMLElement>('.ky-face')!.style.background).toBe(background);
  });

  // With one shared id, every chip would paint with the first definition,
  // and none would once that first face is hidden.
  it('gives each chip on a page a gradient of its own', () => {
    const root = draw(
      <>
        <CardFace name="Bir" />
        <CardFace name="İki" />
      </>,
    );
    const chips = [...root.querySelectorAll('.ky-cip')];
    expect(chips).toHaveLength(2);
    const ids = chips.map((chip) => chip.querySelector('linearGradient')!.id);
    expect(new Set(ids).size).toBe(2);
    chips.forEach((chip, k) => expect(chip.querySelector('rect')!.getAttribute('fill')).toBe(`url(#${ids[k]})`));
  });
});

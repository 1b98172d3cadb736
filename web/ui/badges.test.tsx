// @vitest-environment happy-dom
import type { ComponentChild } from 'preact';
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import type { Label } from '../engine';
import { BankBadge, KindBadge, LabelBankBadge } from './badges';
import { CATEGORY_ICON_PATHS } from './category-visuals';
import { ICON_PATHS, Icon } from './icon';

function draw(node: ComponentChild): HTMLElement {
  const root = document.createElement('div');
  render(node, root);
  return root;
}

function badge(node: ComponentChild): HTMLElement {
  return draw(node).firstElementChild as HTMLElement;
}

describe('BankBadge', () => {
  it.each([
    [22, '9px', '7px'],
    [34, '14px', '10px'],
    [40, '17px', '12px'],
  ])('size %i: font %s, radius %s', (size, font, radius) => {
    const el = badge(<BankBadge name="Garanti" bankId="garanti" color="#00843d" size={size} />);
    expect(el.style.width).toBe(`${size}px`);
    expect(el.style.height).toBe(`${size}px`);
    expect(el.style.fontSize).toBe(font);
    expect(el.style.borderRadius).toBe(radius);
  });

  it.each([
    ['  işbank', 'İ'],
    ['ıspartakule', 'I'],
    ['', '?'],
    ['   ', '?'],
  ])('%j shows %j', (name, initial) => expect(badge(<BankBadge name={name} />).textContent).toBe(initial));

  it.each([
    // colour, variant, classes, background, text colour
    ['#ffd24d', 'icon', 'bank-badge', '#ffd24d', 'var(--ink-on-light)'],
    ['#013682', 'icon', 'bank-badge', '#013682', '#fff'],
    [undefined, 'icon', 'bank-badge neutral', '', ''],
    ['url(data:image/png;base64,AAAA)', 'icon', 'bank-badge neutral', '', ''],
    ['red', 'icon', 'bank-badge neutral', '', ''],
    ['#013682', 'on-card', 'bank-badge on-card', '', ''],
  ] as const)('%j as %s', (color, variant, classes, background, ink) => {
    const el = badge(<BankBadge name="Banka" bankId="x" color={color} variant={variant} />);
    expect(el.className).toBe(classes);
    expect(el.style.background).toBe(background);
    expect(el.style.color).toBe(ink);
  });

  it('carries the bank id and the name as its tooltip, hidden from assistive technology', () => {
    const el = badge(<BankBadge name="Ziraat Bankası" bankId="ziraat" />);
    expect(el.dataset.bankId).toBe('ziraat');
    expect(el.title).toBe('Ziraat Bankası');
    expect(el.getAttribute('aria-hidden')).toBe('true');
  });
});

describe('LabelBankBadge', () => {
  it.each([
    [null, ''],
    [{ name: 'Kart' }, ''],
    [{ name: 'Kart', bank: 'Akbank', bank_id: 'akbank', color: '#b8000f' }, 'A'],
  ] as [Label | null, string][])('%j', (label, text) => expect(draw(<LabelBankBadge label={label} />).textContent).toBe(text));
});

describe('KindBadge', () => {
  const pathOf = (el: HTMLElement) => el.querySelector('path')?.getAttribute('d');

  it("shows a card with a bank as the bank's badge", () => {
    const el = badge(<KindBadge kind="card" label={{ name: 'Bonus', bank: 'Garanti', color: '#00843d' }} />);
    expect(el.className).toBe('bank-badge');
    expect(el.style.width).toBe('34px');
  });

  it.each([
    ['card', { name: 'Kart' }, 'var(--k-card)', ICON_PATHS.card],
    ['installment', null, 'var(--k-loan)', ICON_PATHS.bank],
    ['note', null, 'var(--k-cheque)', ICON_PATHS.receipt],
    ['personal_debt', null, 'var(--k-person)', ICON_PATHS.people],
    ['recurring', { name: 'İSKİ' }, 'linear-gradient(140deg, #45c3f5, #0c6f9c)', CATEGORY_ICON_PATHS.damla],
    ['recurring', { name: 'Sucuk' }, 'linear-gradient(140deg, #22d3c0, #0b8f86)', CATEGORY_ICON_PATHS.tekrar],
    // A kind outside the table, even one named like an object's own members, takes the card row.
    ['gizli', null, 'var(--k-card)', ICON_PATHS.card],
    ['constructor', null, 'var(--k-card)', ICON_PATHS.card],
  ] as [string, Label | null, string, string][])('%s %j', (kind, label, background, path) => {
    const el = badge(<KindBadge kind={kind} label={label} />);
    expect(el.className).toBe('od-rozet');
    expect(el.style.background).toBe(background);
    expect(pathOf(el)).toBe(path);
    expect(el.querySelector('svg')!.getAttribute('width')).toBe('17');
  });
});

describe('Icon', () => {
  it.each(['yok', 'toString', '__proto__'])('draws %s as an empty icon', (name) => {
    const svg = badge(<Icon name={name} size={18} />);
    expect(svg.getAttribute('width')).toBe('18');
    expect(svg.querySelector('path')).toBeNull();
  });
});

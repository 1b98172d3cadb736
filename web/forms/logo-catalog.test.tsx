// @vitest-environment happy-dom
import { render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { banks, cardNetworks } from '../engine';
import { findLogo, LOGO_CATALOG, logoTileUrl } from './logo-catalog';
import { NetworkLogo } from './network-logo';

describe('LOGO_CATALOG', () => {
  it('holds the banks, then the networks, then the programs, each id once per kind', () => {
    const kinds = LOGO_CATALOG.map((row) => row.kind);
    expect(kinds.filter((kind, i) => kind !== kinds[i - 1])).toEqual(['bank', 'network', 'program']);
    expect(new Set(LOGO_CATALOG.map((row) => `${row.kind}/${row.id}`)).size).toBe(LOGO_CATALOG.length);
  });

  it('keys its banks and networks by the ids of the bank and network catalogs', () => {
    const bankIds = new Set(banks.map((bank) => bank.id));
    for (const row of LOGO_CATALOG.filter((r) => r.kind === 'bank')) expect(bankIds).toContain(row.id);
    expect(LOGO_CATALOG.filter((r) => r.kind === 'network').map((r) => r.id).sort()).toEqual(cardNetworks.map((n) => n.id).sort());
  });

  it('draws every image as a well-formed SVG tile of our own', () => {
    for (const row of LOGO_CATALOG) {
      expect(row.url.startsWith('data:image/svg+xml,')).toBe(true);
      const svg = new DOMParser().parseFromString(decodeURIComponent(row.url.slice('data:image/svg+xml,'.length)), 'image/svg+xml');
      expect(svg.querySelector('parsererror')).toBeNull();
      expect(svg.querySelector('text')!.textContent).not.toBe('');
    }
  });

  it('writes markup characters of a name as text', () => {
    const svg = decodeURIComponent(logoTileUrl('Miles&Smiles <"x">').split(',')[1]!);
    const parsed = new DOMParser().parseFromString(svg, 'image/svg+xml');
    expect(parsed.querySelector('text')!.textContent).toBe('Miles&Smiles <"x">');
    expect(parsed.querySelectorAll('text')).toHaveLength(1);
  });
});

describe('findLogo', () => {
  it.each([
    ['amex', 'network', 'American Express'],
    ['amex', 'bank', undefined],
    ['', 'network', undefined],
    [undefined, 'network', undefined],
    ['garanti', 'bank', 'Garanti BBVA'],
    ['bonus', 'program', 'Bonus'],
    ['bonus', 'network', undefined],
  ] as const)('%s as a %s finds %s', (id, kind, name) => {
    expect(findLogo(id, kind)?.name).toBe(name);
  });
});

describe('NetworkLogo', () => {
  const root = document.createElement('div');
  document.body.append(root);
  afterEach(() => render(null, root));

  // Whether it can be dragged is seen in Chromium (cards browser test): this document has no such property.
  it('puts the image, 10 px high, in an 18 px box titled with the name', () => {
    render(<NetworkLogo network="visa" height={10} />, root);
    const box = root.querySelector<HTMLElement>('.ag-isareti')!;
    const image = box.querySelector('img')!;
    expect([box.style.height, box.title]).toEqual(['18px', 'Visa']);
    expect([image.style.height, image.alt, image.src]).toEqual(['10px', 'Visa', findLogo('visa', 'network')!.url]);
  });

  it('is 18 px high by default, in a 26 px box', () => {
    render(<NetworkLogo network="troy" />, root);
    expect(root.querySelector<HTMLElement>('.ag-isareti')!.style.height).toBe('26px');
    expect(root.querySelector('img')!.style.height).toBe('18px');
  });

  it.each([undefined, null, ''])('adds no element for the network %j', (network) => {
    render(<NetworkLogo network={network} />, root);
    expect(root.innerHTML).toBe('');
  });

  it.each([
    ['diners', 'DINERS'],
    ['unionpay', 'UNIONPAY'],
  ])('writes an unknown network %s by its own id, %s, and never as an image', (network, text) => {
    render(<NetworkLogo network={network} height={10} />, root);
    const box = root.querySelector<HTMLElement>('.ag-isareti')!;
    expect([box.title, box.textContent, box.querySelector('img')]).toEqual([text, text, null]);
    expect(box.querySelector<HTMLElement>('b')!.style.fontSize).toBe('8px');
  });
});

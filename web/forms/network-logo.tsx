// A card network's mark at a given height. A network without a row in the
// catalog is shown by its own id in capitals, never by another network's
// name and never as a broken image.

import { findLogo } from './logo-catalog';

/** How an id without a catalog row is written: "diners" reads "DINERS". */
export function unknownNetworkText(id: string): string {
  // A network id is a Latin code, not Turkish text: Turkish upper-casing
  // would write it "DİNERS".
  return id.toUpperCase();
}

export function NetworkLogo({ network, height = 18 }: { network?: string | null | undefined; height?: number }) {
  if (!network) return null;
  const box = { height: `${height + 8}px` };
  const logo = findLogo(network, 'network');
  if (!logo) {
    const text = unknownNetworkText(network);
    return (
      <span class="ag-isareti" style={box} title={text}>
        <b style={{ fontSize: `${0.8 * height}px` }}>{text}</b>
      </span>
    );
  }
  return (
    <span class="ag-isareti" style={box} title={logo.name}>
      <img src={logo.url} alt={logo.name} style={{ height: `${height}px` }} draggable={false} />
    </span>
  );
}

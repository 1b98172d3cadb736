// A component that draws again only when its props change, for long lists
// whose parent draws often (a day click redraws a screen, not each row).
// Context it reads still reaches it: a provider's change bypasses this check.

import { createElement, type FunctionComponent } from 'preact';

/** True when each prop of `a` is the same value as in `b` and neither has more. */
export function sameProps<P extends object>(a: P, b: P): boolean {
  for (const key in a) if (a[key] !== b[key]) return false;
  for (const key in b) if (!(key in a)) return false;
  return true;
}

interface Instance<P> {
  props: P;
  shouldComponentUpdate?(next: P): boolean;
}

/** `component`, drawn again only when `same` (by default: every prop identical) says its props changed. */
export function memo<P extends object>(component: FunctionComponent<P>, same: (before: P, after: P) => boolean = sameProps): FunctionComponent<P> {
  function Memoised(this: Instance<P>, props: P) {
    // Preact asks a function component's instance too before drawing it again.
    this.shouldComponentUpdate ??= function (this: Instance<P>, next: P) {
      return !same(this.props, next);
    };
    return createElement(component, props);
  }
  Memoised.displayName = `Memo(${component.displayName ?? component.name})`;
  return Memoised as FunctionComponent<P>;
}

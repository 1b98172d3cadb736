// A long list is drawn in steps: its first rows at once, so the sheet opens
// and a keystroke in "Süz" answers without waiting for hundreds of rows, then
// the rest a batch at a time after the page has had its turn.

import { useEffect, useState } from 'preact/hooks';

export const FIRST_ROWS = 20;
const MORE_ROWS = 200;

/** How many rows of `list` to draw now; a new list starts again from the first rows. */
export function useRowsDrawn(list: readonly unknown[]): number {
  const [drawn, setDrawn] = useState({ list, count: FIRST_ROWS });
  const count = drawn.list === list ? drawn.count : FIRST_ROWS;
  useEffect(() => {
    if (count >= list.length) return;
    const timer = setTimeout(() => setDrawn({ list, count: count + MORE_ROWS }), 0);
    return () => clearTimeout(timer);
  }, [list, count]);
  return Math.min(count, list.length);
}

// Where the day pop-up sits inside the panel: beside the chosen cell, to its
// right when it fits, else to its left, and always 8 px inside the panel.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface PopoverPosition {
  left: number;
  top: number;
}

const GAP = 8;
const MAX_WIDTH = 430;
/** The height assumed before the pop-up has been drawn once. */
const FIRST_HEIGHT = 220;

function clamp(value: number, low: number, high: number): number {
  // A panel too small for the pop-up pins it to the low edge.
  return Math.max(low, Math.min(value, high));
}

/** `panel` is the box the pop-up is positioned in; `height` the pop-up's drawn height, if any. */
export function popoverPosition(panel: Box, cell: Box, height: number | null): PopoverPosition {
  const w = Math.min(MAX_WIDTH, panel.width - 24);
  const h = height && height > 0 ? height : FIRST_HEIGHT;
  let left = cell.left + cell.width - panel.left + GAP;
  if (left + w > panel.width - GAP) left = cell.left - panel.left - w - GAP;
  return {
    left: clamp(left, GAP, panel.width - w - GAP),
    top: clamp(cell.top - panel.top, GAP, panel.height - h - GAP),
  };
}

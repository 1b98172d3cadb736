import { describe, expect, it } from 'vitest';
import { popoverPosition } from './popover-position';

const panel = { left: 100, top: 50, width: 1000, height: 800 };
const cell = (left: number, top: number) => ({ left, top, width: 120, height: 100 });

describe('popoverPosition', () => {
  it.each([
    ['right of a cell with room beside it', cell(200, 150), 300, { left: 228, top: 100 }],
    ['left of a cell near the right edge', cell(900, 150), 300, { left: 362, top: 100 }],
    ['kept 8 px above the panel bottom', cell(200, 700), 300, { left: 228, top: 492 }],
    ['220 px high before it has been drawn', cell(200, 700), null, { left: 228, top: 572 }],
    ['kept 8 px inside the panel top', cell(200, 40), 300, { left: 228, top: 8 }],
  ])('%s', (_, box, height, expected) => {
    expect(popoverPosition(panel, box, height)).toEqual(expected);
  });

  it('narrows to the panel less 24 px and then keeps 8 px to the left', () => {
    // w = 400 - 24 = 376: right of the cell it would end past the edge, left of it before 8.
    expect(popoverPosition({ ...panel, width: 400 }, cell(200, 150), 100)).toEqual({ left: 8, top: 100 });
  });
});

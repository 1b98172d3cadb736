// The hero blocks show their amounts large and plain: there the estimate mark
// is said once beside the figure, or not at all, instead of after every text.

import { estimatedSuffix } from '../engine';

/** The text without its first " (yaklaşık)". */
export function withoutEstimateMark(text: string): string {
  return text.replace(estimatedSuffix, '');
}

/** The text without any " (yaklaşık)". */
export function withoutEstimateMarks(text: string): string {
  return text.replaceAll(estimatedSuffix, '');
}

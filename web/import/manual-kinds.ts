// Kinds the import reads but never adds: an overdraft account needs its
// interest terms and an installment plan its card, and a spreadsheet row holds
// neither. Their rows are shown as rows to add by hand, never as ready.

import type { ImportKind, ManualKind } from './types';

export function isManualKind(kind: ImportKind): kind is ManualKind {
  return kind === 'overdraft' || kind === 'installment';
}

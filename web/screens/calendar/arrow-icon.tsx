// The Calendar's arrows: 16 px, stroke 1.6.

import { StrokeIcon } from '../../ui/icon';

const PATHS = { left: 'm14 6-6 6 6 6', right: 'm10 6 6 6-6 6' } as const;

export function ArrowIcon({ dir }: { dir: keyof typeof PATHS }) {
  return <StrokeIcon path={PATHS[dir]} size={16} strokeWidth={1.6} />;
}

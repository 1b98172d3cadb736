// Estimated amounts carry " (yaklaşık)"; on screen that suffix is a small mark
// of its own. The text is split into elements, never parsed as markup: labels
// come from imports and from other members of a shared profile.

import type { ComponentChildren } from 'preact';
import { estimatedSuffix } from '../engine';

export function renderEstimated(value: unknown): ComponentChildren {
  if (typeof value !== 'string' || !value.includes(estimatedSuffix)) return value as ComponentChildren;
  const pieces = value.split(estimatedSuffix);
  const children: ComponentChildren[] = [];
  pieces.forEach((piece, i) => {
    if (i > 0) children.push(' ', <span class="yaklasik">(yaklaşık)</span>);
    if (piece !== '') children.push(piece);
  });
  return <>{children}</>;
}

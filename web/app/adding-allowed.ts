// "Ekle" is offered while the user may add to at least one profile, or before
// any profile exists. Archived profiles count: adding may bring them back.

import type { Portfolio } from '../engine';

export function addingAllowed(portfolio: Portfolio, yazilabilir: (ownerId: string) => boolean): boolean {
  const owners = portfolio.owners ?? [];
  return owners.length === 0 || owners.some((owner) => yazilabilir(owner.id));
}

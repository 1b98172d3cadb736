// The drawn card of an overview card row.

import { bankChip } from '../../engine';
import { CardFace } from '../../ui/card-face';
import type { CardRow } from '../../views/overview-rows';

export function CardRowFace({ card }: { card: CardRow }) {
  return (
    <CardFace
      gradient={card.gradient}
      bank={bankChip(card.label, card.name)}
      program={card.label?.program}
      name={card.name}
      owner={card.owner}
      last4={card.label?.last4}
      network={card.label?.network}
      inactive={card.inactive}
    />
  );
}

// The first four cards fanned out beside the hero, and what the first one owes.

import { useAppNavigation, useAppState } from '../../state/app-context';
import { shortDateText } from '../../text/display-texts';
import { CardFace } from '../../ui/card-face';
import { CompactAmount } from './compact-amount';
import type { TodayCard } from './today-model';

const DECK_SIZE = 4;

function DeckCard({ card, position }: { card: TodayCard; position: number }) {
  const { open } = useAppNavigation();
  const show = () => open({ type: 'detail', ref: card.id });
  return (
    <div
      class="deck-card"
      role="button"
      tabIndex={0}
      style={{ '--i': position, zIndex: 10 - position, cursor: 'pointer' }}
      title={`${card.name} ayrıntısı`}
      onClick={show}
      onKeyDown={(event) => {
        // Keys pressed inside the card's own controls are theirs.
        if (event.target !== event.currentTarget || (event.key !== 'Enter' && event.key !== ' ')) return;
        event.preventDefault();
        show();
      }}
    >
      <CardFace
        gradient={card.gradient}
        bank={card.bank}
        program={card.program}
        name={card.name}
        last4={card.last4}
        network={card.network}
        badge={card.waitingStatement && position > 0 ? <span class="deck-rozet">Ekstre bekleniyor</span> : undefined}
      />
    </div>
  );
}

export function CardDeck({ cards }: { cards: TodayCard[] }) {
  const { ctx } = useAppState();
  const { setSekme } = useAppNavigation();
  const deck = cards.slice(0, DECK_SIZE);
  const first = cards[0];
  return (
    <div class="deck-wrap">
      <div class="deck" role="group" aria-label="Kartlar" style={{ '--n': deck.length }}>
        {deck.map((card, k) => (
          <DeckCard key={card.id} card={card} position={k} />
        ))}
      </div>
      {first && (
        <p class="deck-cap">
          <span>{first.name}</span>
          <span>
            Dönem borcu <b><CompactAmount value={first.amount} status={first.status} /></b>
          </span>
          <span>
            Son ödeme <b>{first.due ? shortDateText(first.due, ctx.today) : '—'}</b>
          </span>
          {cards.length > DECK_SIZE && (
            <button type="button" class="deck-hepsi" onClick={() => setSekme('kartlar')}>
              {`Tüm kartlar (${cards.length}) ›`}
            </button>
          )}
        </p>
      )}
    </div>
  );
}

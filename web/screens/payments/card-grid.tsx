// The Payments screen's row of cards. As many cards as fit side by side are
// shown, measured from the grid's own width, and "Tümü" leads to the Cards
// screen for the rest. The head gives what all the cards owe, as the whole
// debt counts it: their rows show each period's debt, and the head names the
// installments no statement has billed yet.

import { useEffect, useRef, useState } from 'preact/hooks';
import { bankChip } from '../../engine';
import { withoutEstimateMark } from '../../text/estimate-mark';
import { renderEstimated } from '../../ui/render-estimated';
import type { OverviewModel } from '../../views/overview';
import type { CardRow } from '../../views/overview-rows';
import { CardRowFace } from './card-row-face';

const CARD_WIDTH = 220;
const GAP = 16;
const START_COLUMNS = 4;

/** How many cards fit in a grid `width` pixels wide: one at least. */
export function columnCount(width: number): number {
  return Math.max(1, Math.floor((width + GAP) / (CARD_WIDTH + GAP)));
}

/** The line under a card's face. */
export function cardFootText(card: Pick<CardRow, 'overdue' | 'due' | 'waiting'>): string {
  if (card.overdue) return 'Gecikti';
  if (card.due) return `Son ${card.due}`;
  if (card.waiting) return 'Ekstre bekleniyor';
  return 'Dönem borcu';
}

/**
 * The card button's accessible name. It replaces everything the face shows,
 * so the card's own name goes with the bank's: two cards of one bank must not
 * both read "Garanti ayrıntısı".
 */
export function cardButtonLabel(card: Pick<CardRow, 'label' | 'name'>): string {
  const bank = bankChip(card.label, card.name);
  return bank === card.name ? `${bank} ayrıntısı` : `${bank} · ${card.name} ayrıntısı`;
}

export function allCardsText(count: number, shown: number): string {
  return count > shown ? `Tümü (${count}) ›` : 'Tümü ›';
}

/**
 * The grid's column count, from the grid's width as the resize observer
 * reports it: once the grid is first laid out and on every resize. Reading
 * the width right after mounting would lay the whole screen out at once.
 */
function useColumns() {
  const grid = useRef<HTMLDivElement>(null);
  const [columns, setColumns] = useState(START_COLUMNS);
  useEffect(() => {
    const element = grid.current;
    if (!element) return;
    if (typeof ResizeObserver === 'undefined') {
      setColumns(columnCount(element.getBoundingClientRect().width));
      return;
    }
    const observer = new ResizeObserver(([entry]) => {
      if (entry) setColumns(columnCount(entry.contentRect.width));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return [grid, columns] as const;
}

export interface CardGridProps {
  cards: readonly CardRow[];
  /** The cards' debt; none leaves the head without a total. */
  debt?: OverviewModel['cardsSummary'];
  onOpen(ref: string): void;
  onAll(): void;
}

export function CardGrid({ cards, debt = null, onOpen, onAll }: CardGridProps) {
  const [grid, columns] = useColumns();
  const shown = cards.slice(0, columns);
  return (
    <section class="od-kartlar" aria-label="Kartlar">
      <header class="od-bas">
        <h2>
          Kartlar <span>· {cards.length}</span>
        </h2>
        {debt && (
          <span class="od-kart-toplam">
            {debt.unbilled && <small>{`ekstreye girmemiş ${debt.unbilled} taksit dahil`}</small>}
            <b class="num">{renderEstimated(debt.total)}</b>
          </span>
        )}
        <button type="button" class="od-tumu" onClick={onAll}>
          {allCardsText(cards.length, shown.length)}
        </button>
      </header>
      <div class="od-kart-izgara" ref={grid} style={{ '--sutun': String(columns) }}>
        {shown.map((card) => (
          <button type="button" class="od-kart" key={card.ref} title={cardButtonLabel(card)} onClick={() => onOpen(card.ref)}>
            <CardRowFace card={card} />
            <span class="od-kart-alt">
              <small class={card.overdue ? 'gecikti' : undefined}>{cardFootText(card)}</small>
              <b class="num">{withoutEstimateMark(card.amount)}</b>
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}

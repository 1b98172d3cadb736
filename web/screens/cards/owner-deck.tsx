// One owner's cards as a stack: the chosen card in front, the others as
// strips above it, and what the front card owes and has left beside it. A
// long stack is drawn in steps, its first strips at once.

import { useEffect, useRef, useState } from 'preact/hooks';
import { bankChip } from '../../engine';
import { useSyncRights } from '../../sync/sync-provider';
import { cardBackground } from '../../ui/css-values';
import { DRAW_STEP, FIRST_STEP, useDrawnInSteps } from '../../ui/drawn-in-steps';
import { renderEstimated } from '../../ui/render-estimated';
import { cardInk } from '../../ui/text-color';
import type { CardRow } from '../../views/overview-rows';
import { CardRowFace } from '../payments/card-row-face';

export interface OwnerDeckProps {
  owner: string;
  cards: readonly CardRow[];
  /** Shows the deck's header. */
  baslik: boolean;
  onOpen(ref: string): void;
  onStatement(ref: string): void;
}

function bankText(card: CardRow): string {
  const bank = bankChip(card.label, card.name);
  return card.label?.program ? `${bank} · ${card.label.program}` : bank;
}

function Strip({ card, onFront }: { card: CardRow; onFront(): void }) {
  const bank = bankText(card);
  const number = card.label?.last4 ? `•••• ${card.label.last4}` : '····';
  const note = card.due ? `Son ödeme ${card.due}` : card.inactive ? 'Pasif' : '';
  // The name starts with what the strip shows, for those who speak to the page.
  const label = [bank, number, note, `${card.name} kartını öne al`].filter(Boolean).join(', ');
  return (
    <button
      type="button"
      class={['sd-strip', card.inactive && 'pasif', cardInk(card.gradient) === 'dark' && 'koyu'].filter(Boolean).join(' ')}
      data-step-row
      style={{ background: cardBackground(card.gradient) }}
      aria-label={label}
      onClick={onFront}
    >
      <b title={bank}>{bank}</b> <span class="num">{number}</span> <span>{note}</span>
    </button>
  );
}

const hasDigit = (text: string) => /\d/.test(text);

function Amounts({ card }: { card: CardRow }) {
  const percent = card.used === null ? null : Math.round(card.used * 100);
  const noAvailable = card.over === null && card.available === null;
  return (
    <>
      <div class="sd-big">
        <div class={hasDigit(card.amount) ? undefined : 'eksik'}>
          <small>{card.amountTitle}</small>
          <b class="num">{renderEstimated(card.amount)}</b>
        </div>
        <div class={noAvailable ? 'av eksik' : 'av'}>
          <small>Kullanılabilir limit</small>
          <b class="num">
            {card.over !== null
              ? `−${card.over}`
              : card.available !== null
                ? renderEstimated(card.available)
                : card.limitMissing
                  ? 'Limit eksik'
                  : '—'}
          </b>
        </div>
      </div>
      {card.used !== null && (
        <div
          class={card.used >= 1 ? 'bc-meter full' : card.used >= 0.8 ? 'bc-meter high' : 'bc-meter'}
          role="meter"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={percent!}
          aria-label={`Doluluk %${percent}`}
        >
          <i style={{ width: `${Math.max(2, card.used * 100)}%` }} />
        </div>
      )}
      <div class="sd-small">
        <div>
          <small>Son ödeme</small>
          <b>{card.due ?? '—'}</b>
        </div>
        <div>
          <small>Asgari</small>
          <b class="num">{card.minimum === null ? '—' : renderEstimated(card.minimum)}</b>
        </div>
        <div>
          <small>Doluluk</small>
          <b class="num">{percent === null ? '—' : `%${percent}`}</b>
        </div>
      </div>
    </>
  );
}

function Flag({ card, onStatement }: { card: CardRow; onStatement(ref: string): void }) {
  const { yetkiOf } = useSyncRights();
  if (card.overdue) return <span class="bc-flag late">Gecikti</span>;
  if (!card.inactive && card.waiting && yetkiOf(card.ref).duzenle) {
    return (
      <button type="button" class="bc-flag ask" onClick={() => onStatement(card.ref)}>
        Yeni ekstre?
      </button>
    );
  }
  return null;
}

export function OwnerDeck({ owner, cards, baslik, onOpen, onStatement }: OwnerDeckProps) {
  const [chosen, setChosen] = useState<string | null>(null);
  const frontButton = useRef<HTMLButtonElement>(null);
  // The strip that was pressed leaves the stack; the focus goes with its card to the front.
  const moveFocus = useRef(false);
  useEffect(() => {
    if (!moveFocus.current) return;
    moveFocus.current = false;
    frontButton.current?.focus();
  }, [chosen]);
  // A chosen card that has gone (filtered out, archived) leaves the first card in front.
  const front = cards.find((card) => card.ref === chosen) ?? cards[0];
  const strips = cards.filter((card) => card !== front);
  const steps = useDrawnInSteps(strips.length, 'div', null, DRAW_STEP, FIRST_STEP);
  if (!front) return null;
  const bringToFront = (ref: string) => {
    moveFocus.current = true;
    setChosen(ref);
  };
  return (
    <section class="sd" aria-label={`${owner} kartları`}>
      {baslik && (
        <header class="sd-head">
          <h2>{owner}</h2>
          <span>{cards.length} kart</span>
        </header>
      )}
      <div class="sd-govde">
        <div class="sd-stack" onFocusIn={steps.onFocusIn}>
          {strips.slice(0, steps.shown).map((card) => (
            <Strip key={card.ref} card={card} onFront={() => bringToFront(card.ref)} />
          ))}
          {steps.tail}
          <button type="button" class="sd-front" ref={frontButton} title={`${front.name} ayrıntısı`} onClick={() => onOpen(front.ref)}>
            <CardRowFace card={front} />
          </button>
        </div>
        <div class="sd-info">
          <Flag card={front} onStatement={onStatement} />
          {front.supplementary ? <p class="bc-frame-note">Ek kart; harcamalar ana kartın ekstresinde</p> : <Amounts card={front} />}
        </div>
      </div>
    </section>
  );
}

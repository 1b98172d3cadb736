// "Kartlar": how much card limit is left, what each card owes and which card
// to spend with today. A summary of all cards, the cards as one deck per
// owner or as a table by statement day, and the due finder at the bottom.
// It changes nothing itself: a card opens its drawer or the statement entry.

import { useMemo, useState } from 'preact/hooks';
import { ownerOrder } from '../../state/profiles';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { withoutEstimateMarks } from '../../text/estimate-mark';
import { renderEstimated } from '../../ui/render-estimated';
import { Segmented, type SegmentOption } from '../../ui/segmented';
import { type CardLimitSummary } from '../../views/card-limit-summary';
import { DueFinderPanel } from '../due-finder/due-finder-panel';
import { LimitRing } from '../payments/limit-ring';
import { cardsFigures, ownerDecks, type CardsView, type TaxFilter } from './cards-model';
import { CutTable } from './cut-table';
import { OwnerDeck } from './owner-deck';
import './cards.css';

type View = CardsView;

const VIEW_OPTIONS: readonly SegmentOption<View>[] = [
  { value: 'deste', title: 'Kartlar' },
  { value: 'tablo', title: 'Kesim grupları' },
];

const TAX_OPTIONS: readonly SegmentOption<TaxFilter>[] = [
  { value: '', title: 'Tümü' },
  { value: 'individual', title: 'Kişisel' },
  { value: 'commercial', title: 'Ticari' },
];

/** The table is worked out only once it is asked for, then kept with its state. */

/** The note under the summary: an excess, cards without a limit, cards of unknown debt. */
export function summaryNote(summary: CardLimitSummary): string {
  let note = '';
  if (summary.over !== null) note += `Limit aşımı ${summary.over}. `;
  if (summary.missingLimit > 0) note += `${summary.missingLimit} kartın limiti eksik, toplama dahil değil. `;
  if (summary.unknownDebt > 0) note += `${summary.unknownDebt} kartın borcu bilinmiyor.`;
  return note.trimEnd();
}

/**
 * A figure of the summary without its estimate mark: "—" without a summary,
 * "Bilinmiyor" when no card's debt is known.
 */
function summaryFigure(summary: CardLimitSummary | null, text: string | null | undefined): string {
  if (!summary) return '—';
  return text == null ? 'Bilinmiyor' : withoutEstimateMarks(text);
}

function Summary({ summary }: { summary: CardLimitSummary | null }) {
  const note = summary ? summaryNote(summary) : '';
  // Of some cards the debt is not known: what is shown is of the others.
  const known = summary?.partial ? ' · bilinen' : '';
  return (
    <section class="duz-blok kt-hero" aria-label="Kart özeti">
      {summary && summary.used !== null && <LimitRing used={summary.used} />}
      <div class="kt-kul">
        <small>{`Kullanılabilir${known}`}</small>
        <b class="num">{summaryFigure(summary, summary?.available)}</b>
        {summary?.available?.includes('yaklaşık') && <em>yaklaşık</em>}
      </div>
      <div class="kt-kutu">
        <div>
          <small>Toplam limit</small>
          <b class="num">{summaryFigure(summary, summary?.limit)}</b>
        </div>
        <div>
          <small>{`Kart borcu${known}`}</small>
          <b class="num">{summaryFigure(summary, summary?.debt)}</b>
        </div>
      </div>
      {note && <p class="kt-hero-not">{renderEstimated(note)}</p>}
    </section>
  );
}

export function CardsScreen() {
  const { aktif, ctx } = useAppState();
  const { open } = useAppNavigation();
  const [view, setView] = useState<View>('deste');
  const [tax, setTax] = useState<TaxFilter>('');

  const { filtered, overview, table } = cardsFigures({ aktif, ctx }, { tax, view });
  const decks = useMemo(() => ownerDecks(overview.cards, ownerOrder(filtered.portfolio)), [overview, filtered]);

  const openDetail = (ref: string) => open({ type: 'detail', ref });
  const openStatement = (ref: string) => open({ type: 'statement', ref });

  return (
    <div class="screen kt">
      <header class="screen-head">
        <h1>Kartlar</h1>
        <p>Limit, borç ve hangi kartla harcamalı</p>
      </header>
      <Summary summary={overview.cardLimits} />
      <div class="kt-bar">
        <Segmented<View> label="Görünüm" class="kt-seg" options={VIEW_OPTIONS} value={view} onChange={setView} />
        <Segmented<TaxFilter> label="Tür" class="kt-seg" options={TAX_OPTIONS} value={tax} onChange={setTax} />
      </div>
      {overview.cards.length === 0 && <p class="bc-empty">Bu süzgeçte kart yok.</p>}
      {table === null ? (
        <div class="sd-grid">
          {decks.map((deck) => (
            <OwnerDeck key={deck.owner} owner={deck.owner} cards={deck.cards} baslik onOpen={openDetail} onStatement={openStatement} />
          ))}
        </div>
      ) : (
        <CutTable groups={table} onOpen={openDetail} />
      )}
      <DueFinderPanel />
    </div>
  );
}

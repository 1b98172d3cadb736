// "Ödemeler": everything owed at a glance. The whole debt with this month's
// minimum and the card limit left, the cards side by side, then the other
// debts by kind. It only reads; every card and row opens its detail drawer.

import { useMemo } from 'preact/hooks';
import { formatMoney } from '../../engine';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { amountText, summaryAmountText, totalText } from '../../text/display-texts';
import { withoutEstimateMark } from '../../text/estimate-mark';
import type { OverviewModel } from '../../views/overview';
import { paymentsFigures } from './payments-figures';
import { overdueIncludedText } from '../../views/overview-texts';
import { CardGrid } from './card-grid';
import { LimitRing } from './limit-ring';
import { PaymentGroups } from './payment-groups';
import './payments.css';

function Hero({ m, onCards }: { m: OverviewModel; onCards(): void }) {
  const { total, minimum, cardLimits } = m;
  const minimumStatus = minimum.estimated_part !== 0 ? 'estimated' : 'exact';
  const overdue = overdueIncludedText(m.minimumOverdue);
  return (
    <section class="duz-blok od-hero" aria-label="Ödeme özeti">
      <div class="od-toplam">
        <small>{total.status === 'INCOMPLETE' ? 'Bilinen toplam borç' : 'Toplam borç'}</small>
        <b class="num" title={formatMoney(total.total, { style: 'full' })}>
          {withoutEstimateMark(total.empty ? amountText(0, 'exact') : totalText(total))}
        </b>
        {total.unknown_count > 0 && <em>{total.unknown_count} tutar eksik, toplama dahil değil</em>}
        {m.credits && <em>{`${m.credits} alacak, toplama dahil değil`}</em>}
      </div>
      <div class="kt-kutu">
        <div>
          <small>Bu ay en az</small>
          <b class="num">{withoutEstimateMark(summaryAmountText(minimum.total, minimumStatus))}</b>
          {overdue && <small>{withoutEstimateMark(overdue)}</small>}
        </div>
        <div>
          <small>{cardLimits?.partial ? 'Kartta kullanılabilir · bilinen' : 'Kartta kullanılabilir'}</small>
          <b class="num">{!cardLimits ? '—' : cardLimits.available === null ? 'Bilinmiyor' : withoutEstimateMark(cardLimits.available)}</b>
        </div>
      </div>
      {cardLimits && cardLimits.used !== null && (
        <button type="button" class="od-halka" title="Kartlar" onClick={onCards}>
          <LimitRing used={cardLimits.used} boyut={92} />
          <span>kartlar</span>
        </button>
      )}
    </section>
  );
}

export function PaymentsScreen() {
  const state = useAppState();
  const { open, setSekme } = useAppNavigation();
  const m = useMemo(() => paymentsFigures(state), [state.aktif, state.ctx]);
  const openDetail = (ref: string) => open({ type: 'detail', ref });
  const toCards = () => setSekme('kartlar');
  return (
    <div class="screen bc">
      <header class="screen-head">
        <h1>Ödemeler</h1>
        <p>Bütün kartların, kredilerin ve düzenli ödemelerin</p>
      </header>
      <Hero m={m} onCards={toCards} />
      {m.empty && <p class="bc-empty">Henüz kayıt yok. Sağ üstteki "Ekle" ile ilk kartını ekle.</p>}
      {m.cards.length > 0 && <CardGrid cards={m.cards} debt={m.cardsSummary} onOpen={openDetail} onAll={toCards} />}
      <section class="od-gruplar">
        <PaymentGroups groups={m.groups} onOpen={openDetail} />
      </section>
    </div>
  );
}

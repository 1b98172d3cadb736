// The blue block at the top of the drawer: what is due next, when, and how
// sure the amount is; or why nothing is due.

import type { IsoDate } from '../../engine';
import { renderEstimated } from '../../ui/render-estimated';
import { amountText, daysUntilText, longDateText, unitThenLiraText } from '../../text/display-texts';
import { fullMoneyText } from '../../views/item-info';
import type { NextPayment } from '../../views/detail';

export interface NextPaymentPanelProps {
  next: NextPayment | null;
  note: string;
  today: IsoDate;
}

function Pill({ next, today }: { next: NextPayment; today: IsoDate }) {
  const estimated = next.status === 'estimated' || next.status === 'unverified';
  if (next.overdue) return <span class="ay-pill late">Gecikti</span>;
  // A debt in another unit is known in that unit: only its lira value waits for a rate.
  if (next.amount === null) return <span class="ay-pill">{next.unitText ? 'Kur eksik' : 'Tutar eksik'}</span>;
  if (next.due === null) return null;
  const days = daysUntilText(today, next.due);
  return estimated ? <span class="ay-pill est">{`tahmini · ${days}`}</span> : <span class="ay-pill">{days}</span>;
}

export function NextPaymentPanel({ next, note, today }: NextPaymentPanelProps) {
  if (!next) {
    return (
      <section class="ay-next empty">
        <small>Sonraki ödeme</small>
        <p>{note}</p>
      </section>
    );
  }
  const estimated = next.status === 'estimated' || next.status === 'unverified';
  return (
    <section class="ay-next">
      <div class="ay-next-head">
        <small>Sonraki ödeme</small>
        <Pill next={next} today={today} />
      </div>
      {next.unitText ? (
        <b class="ay-next-num num">
          {renderEstimated(unitThenLiraText(next.unitText, next.amount === null ? 'kur eksik' : fullMoneyText(next.amount, estimated)))}
        </b>
      ) : next.amount === null ? (
        <b class="ay-next-num missing">Tutar eksik</b>
      ) : (
        <b class="ay-next-num num">{renderEstimated(fullMoneyText(next.amount, estimated))}</b>
      )}
      <p class="ay-next-line">
        {next.due === null ? 'Son ödeme günü eksik' : `Son gün ${longDateText(next.due, today)}`}
        {next.minimum !== null && <span class="num">{renderEstimated(` · Asgari ${amountText(next.minimum, next.minimumStatus)}`)}</span>}
      </p>
    </section>
  );
}

// "Özet": the least to pay this month, the whole debt and what the cards
// still allow.

import type { Totals } from '../../engine';
import { useAppState } from '../../state/app-context';
import { summaryAmountText } from '../../text/display-texts';
import { renderEstimated } from '../../ui/render-estimated';
import { overdueIncludedText } from '../../views/overview-texts';
import { todayFigures } from './today-figures';
import type { TodayModel } from './today-model';

function totalsText(totals: Totals): string {
  return summaryAmountText(totals.total, totals.estimated_part > 0 ? 'estimated' : 'exact');
}

export function SummaryPanel({ m }: { m: TodayModel }) {
  const kartOzeti = todayFigures(useAppState()).limits();
  const { month_minimum: minimum, total_debt: debt } = m.view;
  const overdue = overdueIncludedText(m.minimumOverdue);
  const used = kartOzeti?.used ?? null;
  let meter = 'bc-meter';
  if (used !== null && used >= 1) meter += ' full';
  else if (used !== null && used >= 0.8) meter += ' high';
  return (
    <article class="panel defter" aria-label="Özet">
      <dl>
        <div>
          <dt>{minimum.status === 'INCOMPLETE' ? 'Bu ay en az · bilinen' : 'Bu ay en az'}</dt>
          <dd class="num">{renderEstimated(totalsText(minimum))}</dd>
          {minimum.unknown_count > 0 && (
            <dd>
              <small>{`${minimum.unknown_count} ödemenin tutarı eksik`}</small>
            </dd>
          )}
          {overdue && (
            <dd>
              <small>{renderEstimated(overdue)}</small>
            </dd>
          )}
        </div>
        <div>
          <dt>{debt.status === 'INCOMPLETE' ? 'Bilinen toplam borç' : 'Toplam borç'}</dt>
          <dd class="num">{renderEstimated(totalsText(debt))}</dd>
          {debt.unknown_count > 0 && (
            <dd>
              <small>{`${debt.unknown_count} tutar eksik`}</small>
            </dd>
          )}
          {m.credits && (
            <dd>
              <small>{`${m.credits} alacak, toplama dahil değil`}</small>
            </dd>
          )}
        </div>
        <div class="av">
          <dt>{kartOzeti?.partial ? 'Kartlarda kullanılabilir · bilinen' : 'Kartlarda kullanılabilir'}</dt>
          <dd class="num">{!kartOzeti ? '—' : kartOzeti.available === null ? 'Bilinmiyor' : renderEstimated(kartOzeti.available)}</dd>
          <dd>
            {!kartOzeti ? (
              <small>Kartlara limit ekle</small>
            ) : used === null ? (
              <small>{`${kartOzeti.unknownDebt} kartın borcu bilinmiyor`}</small>
            ) : (
              <>
                <span class={meter}>
                  <i style={{ width: `${Math.max(2, used * 100)}%` }} />
                </span>
                <small>{kartOzeti.usedText}</small>
              </>
            )}
          </dd>
        </div>
      </dl>
    </article>
  );
}

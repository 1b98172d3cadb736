// The card being added, drawn as it will look, with its cut day and the next
// due date under it.

import type { IsoDate } from '../../engine';
import { dayMonthText } from '../../text/date-labels';
import { CardFace } from '../../ui/card-face';
import { dayOrdinalText } from './next-due';

export interface CardPreviewProps {
  gradient: string;
  name: string;
  bank?: string | null | undefined;
  program?: string | null | undefined;
  network?: string | null | undefined;
  last4?: string | null | undefined;
  statementDay?: number | null | undefined;
  due?: IsoDate | null | undefined;
  today: IsoDate;
}

export function CardPreview({ gradient, name, bank, program, network, last4, statementDay, due, today }: CardPreviewProps) {
  return (
    <div class="ek-preview-wrap" role="img" aria-label="Kart önizlemesi">
      <div class="ek-preview-card">
        <CardFace gradient={gradient} bank={bank || 'Banka'} program={program} name={name || 'Kart adı'} last4={last4} network={network} />
      </div>
      <div class="ek-preview-foot">
        <div>
          <small>Kesim</small>
          <span>{statementDay ? `Her ayın ${dayOrdinalText(statementDay)}` : '—'}</span>
        </div>
        <div class="r">
          <small>Son ödeme</small>
          <span>{due ? dayMonthText(due, today) : '—'}</span>
        </div>
      </div>
    </div>
  );
}

// A recurring bill's last twelve months beside the same months a year
// earlier, with a warning when the last payment rose well above the months
// before it.

import { useMemo } from 'preact/hooks';
import { formatMoney, type Money } from '../../engine';
import type { Label } from '../../state/item-label';
import { useAppState } from '../../state/app-context';
import { monthShort } from '../../text/display-texts';
import { matchCategory, type CategoryDrawing } from '../../ui/category-visuals';
import { billHistory, type BillHistory, type BillMonthRow } from '../../views/bill-history';

const wholeLira = (amount: Money | null | undefined) => (amount == null ? '—' : formatMoney(amount, { style: 'summary' }));
const compact = (amount: Money | null | undefined) => (amount == null ? '—' : formatMoney(amount, { style: 'compact' }));

/** "Oca: ₺415 · geçen yıl ₺380", "Şub: ödenmedi", "Mar: fatura yok". */
export function monthTooltip(month: BillMonthRow): string {
  const paid = month.paid !== null ? wholeLira(month.paid) : month.scheduled ? 'ödenmedi' : 'fatura yok';
  const lastYear = month.lastYear !== null ? ` · geçen yıl ${wholeLira(month.lastYear)}` : '';
  return `${monthShort(month.month)}: ${paid}${lastYear}`;
}

// The kinds of payment a bill arrives for: metered supplies and lines.
const BILLED: ReadonlySet<CategoryDrawing> = new Set(['simsek', 'alev', 'damla', 'wifi', 'telefon', 'tv']);

/**
 * "Fatura geçmişi" for a bill (an amount that varies, or a supply or line
 * known by its category or name); rent, dues or a salary have no bill.
 */
export function historyTitle(label: Label | undefined): string {
  const billed = label?.degisken === true || BILLED.has(matchCategory(label?.category, label?.name).drawing);
  return billed ? 'Fatura geçmişi' : 'Ödeme geçmişi';
}

/** Share of the scale as a percentage, kept within the column. */
function percentOf(amount: Money, scale: number): number {
  return Math.min(100, Math.max(0, (amount / scale) * 100));
}

function Column({ month, scale }: { month: BillMonthRow; scale: number }) {
  const tip = monthTooltip(month);
  const paid = month.paid;
  const bar =
    paid === null
      ? { cls: 'fg-bar bos', height: 3 }
      : { cls: month.estimated ? 'fg-bar tahmini' : 'fg-bar', height: Math.max(4, percentOf(paid, scale)) };
  return (
    <div class="fg-sutun" role="listitem" title={tip} aria-label={tip}>
      <div class="fg-alan">
        {month.lastYear !== null && <i class="fg-gecen" style={{ bottom: `${percentOf(month.lastYear, scale)}%` }} />}
        <i class={bar.cls} style={{ height: `${bar.height}%` }} />
      </div>
      <span class="fg-ay">{monthShort(month.month)}</span>
    </div>
  );
}

function Warning({ h }: { h: BillHistory }) {
  if (!h.increase) return null;
  return (
    <p class="fg-uyari" role="status">
      {'Son ödeme önceki ayların ortalamasının '}
      <b>{`%${Math.round(h.increase.rise * 100)}`}</b>
      {` üstünde (${wholeLira(h.increase.mean)} → ${wholeLira(h.last?.amount)}). Tarife değişmediyse kaçak ya da sayaç hatası olabilir.`}
    </p>
  );
}

export function BillHistoryPanel({ refId }: { refId: string }) {
  const { data, ctx } = useAppState();
  const h = useMemo(() => billHistory(data, ctx, refId), [data, ctx, refId]);
  if (!h) return null;
  const title = historyTitle(data.labels.get(refId));
  if (h.monthsCounted === 0) {
    return (
      <section class="ay-section fg">
        <h3>{title}</h3>
        <p class="ay-muted">
          Henüz ödeme yok. Her ay Ödeme bildir ile ödediğin tutarı girdikçe geçmiş ve ortalamalar burada birikir.
        </p>
      </section>
    );
  }
  const scale = Math.max(1, ...h.months.flatMap((m) => [m.paid ?? 0, m.lastYear ?? 0]));
  return (
    <section class="ay-section fg">
      <h3>{title}</h3>
      <Warning h={h} />
      <div class="fg-grafik" role="list" aria-label="Son 12 ayın ödenen tutarları">
        {h.months.map((month) => (
          <Column key={month.month} month={month} scale={scale} />
        ))}
      </div>
      <p class="fg-acik">
        <i class="fg-kare" aria-hidden="true" />
        {' ödenen '}
        <i class="fg-cizgi" aria-hidden="true" />
        {' geçen yılın aynı ayı'}
      </p>
      <dl class="fg-ozet">
        <div>
          <dt>{h.last ? `Son ödeme (${monthShort(h.last.month)})` : 'Son ödeme'}</dt>
          <dd class="num">{compact(h.last?.amount)}</dd>
        </div>
        <div>
          <dt>3 ay ortalaması</dt>
          <dd class="num">{compact(h.mean3)}</dd>
        </div>
        <div>
          <dt>6 ay ortalaması</dt>
          <dd class="num">{compact(h.mean6)}</dd>
        </div>
        <div>
          <dt>Bu yıl toplam</dt>
          <dd class="num">{compact(h.thisYear)}</dd>
        </div>
      </dl>
    </section>
  );
}

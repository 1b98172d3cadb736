// The six blocks of the Analysis screen, each drawn from its part of the
// screen's model. Names and amounts are drawn as text; the only colours set
// from stored data are the profiles' dots, which pass the style guard.

import { Fragment, type VNode } from 'preact';
import { bankChip, estimatedSuffix } from '../../engine';
import { amountText } from '../../text/display-texts';
import { profileColor } from '../../ui/css-values';
import { DRAW_STEP, FIRST_STEP, useDrawnInSteps } from '../../ui/drawn-in-steps';
import type { Analysis } from '../../views/analysis';
import type { BillsSummary } from '../../views/bill-history';
import type { CardLimitSummary, CardRow } from '../../views/overview';
import { AnalysisCard } from './analysis-card';
import { TREND_CURRENT, changeText, type DebtTrend, type OwnerLimitSummary } from './analysis-model';
import { DebtTrendChart } from './debt-trend-chart';
import { DistributionRing } from './distribution-ring';
import { HorizontalBar } from './horizontal-bar';
import { MinimumsChart } from './minimums-chart';

export const TONES = {
  gidisat: '#3B82F6',
  dagilim: '#8B7CF6',
  yuk: '#1FA855',
  faiz: '#7C3AED',
  doluluk: '#6474F2',
  faturalar: '#F2A33A',
} as const;

const SLICE_COLORS: Readonly<Record<string, string>> = {
  card: '#3B82F6',
  overdraft: '#38BDF8',
  loan: '#8B5CF6',
  installment: '#C084FC',
  cheque: '#F59E0B',
  personal: '#F472B6',
};

/** First, second, third, fourth and later in the interest ranking. */
const RANK_COLORS = ['#7C3AED', '#9061F9', '#A78BFA', '#C4B5FD'] as const;

/** Heavy months, and cards or profiles at 80 % of their limit or more. */
const WARM = '#F59E0B';
const HIGH_USE = 0.8;

/** Opens an item's detail drawer. */
export type OpenItem = (ref: string) => void;

/** The text without its estimate mark, for places that show no mark. */
export function unmarked(text: string): string {
  return text.split(estimatedSuffix).join('');
}

const percent = (share: number) => Math.round(share * 100);

/**
 * A block's rows, one per item, drawn in steps: a large portfolio ranks
 * hundreds of items, most of them far below the view. Each row carries
 * `data-step-row`.
 */
function SteppedRows<T>({ items, cls, row }: { items: readonly T[]; cls?: string; row(item: T, place: number): VNode }) {
  const steps = useDrawnInSteps(items.length, 'div', null, DRAW_STEP, FIRST_STEP);
  return (
    <div class={cls} onFocusIn={steps.onFocusIn}>
      {items.slice(0, steps.shown).map(row)}
      {steps.tail}
    </div>
  );
}

export function TrendSection({ gidisat }: { gidisat: DebtTrend }) {
  const parts = [
    ['Son 3 ayda ', changeText(gidisat.son3)],
    ['planlı ödemelerle 6 ay sonra ', changeText(gidisat.sonraki6, 'ahead')],
  ].filter((part): part is [string, string] => part[1] !== null);
  const now = gidisat.noktalar[TREND_CURRENT];
  return (
    <AnalysisCard
      ton={TONES.gidisat}
      baslik="Gidişat"
      genis
      deger={now ? amountText(now.tutar, 'exact') : undefined}
      alt={
        parts.length === 0
          ? undefined
          : parts.map(([lead, text], k) => (
              <Fragment key={lead}>
                {k > 0 && ' · '}
                {lead}
                <b>{text}</b>
              </Fragment>
            ))
      }
    >
      <DebtTrendChart noktalar={gidisat.noktalar} bugun={TREND_CURRENT} ton={TONES.gidisat} />
      <p class="an-dipnot">
        Kesikli çizgi gelecek: kredi, taksit ve çek planına göre; kart ve KMH bugünkü tutarında varsayılır.
      </p>
      {gidisat.toplamBorc !== null && (
        <p class="an-dipnot">
          {`Toplam borç (bilinen) ${gidisat.toplamBorc}. Bu çizgi ödeme planlarından çizilir: tutarı eksik kalemler burada planlarıyla sayılır, geciken ödemeler sayılmaz.`}
        </p>
      )}
    </AnalysisCard>
  );
}

export function DistributionSection({ analiz }: { analiz: Analysis }) {
  const groups = [...analiz.distribution].sort((a, b) => b.share - a.share);
  const whole = groups.reduce((sum, group) => sum + group.share, 0) || 1;
  const largest = groups[0];
  const colorOf = (id: string) => SLICE_COLORS[id] ?? TONES.dagilim;
  return (
    <AnalysisCard
      ton={TONES.dagilim}
      baslik="Borç dağılımı"
      deger={largest?.title}
      alt={largest ? `En büyük pay: borcunun %${largest.percent} kadarı` : undefined}
    >
      <div class="an-dagilim">
        <DistributionRing dilimler={groups.map((group) => ({ renk: colorOf(group.id), pay: group.share / whole }))} boyut={168} kalinlik={22}>
          {largest && (
            <>
              <b class="num">%{largest.percent}</b>
              <span>{largest.title}</span>
            </>
          )}
        </DistributionRing>
        <ul class="an-liste">
          {groups.map((group) => (
            <li key={group.id}>
              <span class="an-renk" style={{ backgroundColor: colorOf(group.id) }} aria-hidden="true" />
              <span class="an-liste-ad" title={group.title}>
                {group.title}
              </span>
              <small class="num">%{group.percent}</small>
              <b class="num">{unmarked(group.amount)}</b>
            </li>
          ))}
        </ul>
      </div>
      {analiz.distributionMissing > 0 && <p class="an-dipnot">{`${analiz.distributionMissing} borcun tutarı eksik, dağılıma dahil değil`}</p>}
    </AnalysisCard>
  );
}

export function LoadSection({ analiz }: { analiz: Analysis }) {
  const values = analiz.months.map((month) => month.value);
  const mean = values.length === 0 ? null : values.reduce((sum, v) => sum + v, 0) / values.length;
  return (
    <AnalysisCard
      ton={TONES.yuk}
      baslik="12 aylık ödeme yükü"
      deger={analiz.typicalMonth === null ? undefined : unmarked(analiz.typicalMonth)}
      alt={analiz.typicalMonth === null ? undefined : 'Normal bir ayda; turuncu aylar sıkışık, kesikli çizgi ortalama'}
    >
      <MinimumsChart
        veriler={analiz.months.map((month) => ({ ay: month.month, v: month.value, vurgu: month.heavy, metin: month.amount }))}
        ton={TONES.yuk}
        ortalama={mean}
      />
    </AnalysisCard>
  );
}

export function InterestSection({ analiz, ac }: { analiz: Analysis; ac: OpenItem }) {
  const ranked = analiz.ranking;
  const first = ranked[0];
  const largest = Math.max(0, ...ranked.map((entry) => entry.value));
  return (
    <AnalysisCard
      ton={TONES.faiz}
      baslik="Faizin maliyeti"
      liste
      deger={first?.name}
      alt={
        first
          ? `Oranı en yüksek${first.rate ? ` (${first.rate})` : ''}. Fazladan ödeyeceksen önce bunu kapatmak faizi en çok düşürür.`
          : 'Faizli borç yok'
      }
    >
      <SteppedRows
        items={ranked}
        row={(entry, k) => (
          <HorizontalBar
            key={entry.ref}
            ad={entry.name}
            alt={entry.rate || undefined}
            deger={`bu ay ${unmarked(entry.cost)}`}
            ton={RANK_COLORS[Math.min(k, RANK_COLORS.length - 1)]!}
            oran={largest > 0 ? entry.value / largest : 0}
            onClick={() => ac(entry.ref)}
          />
        )}
      />
    </AnalysisCard>
  );
}

function OwnerUsage({ owner }: { owner: OwnerLimitSummary }) {
  const used = owner.used;
  return (
    <div class="an-sahip">
      <DistributionRing dilimler={used === null ? [] : [{ renk: used >= HIGH_USE ? WARM : TONES.doluluk, pay: used }]} boyut={58} kalinlik={8}>
        <span class="an-sahip-yuzde num">{used === null ? '—' : `%${percent(used)}`}</span>
      </DistributionRing>
      <div class="an-sahip-metin">
        <b>
          <span class="an-renk" style={{ backgroundColor: profileColor(owner.renk) }} aria-hidden="true" />
          {owner.ad}
        </b>
        <span>{owner.available === null ? `${owner.kartSayisi} kart` : `${owner.kartSayisi} kart · kullanılabilir ${unmarked(owner.available)}`}</span>
        {owner.limitEksik > 0 && <span class="an-eksik">{`${owner.limitEksik} kartın limiti eksik`}</span>}
        {owner.unknownDebt > 0 && <span class="an-eksik">{`${owner.unknownDebt} kartın borcu bilinmiyor`}</span>}
      </div>
    </div>
  );
}

function CardUsageRow({ row, ac }: { row: CardRow; ac: OpenItem }) {
  const used = row.used;
  const last4 = row.label?.last4;
  const bank = bankChip(row.label, row.name);
  return (
    <button type="button" class="an-ks" data-step-row onClick={() => ac(row.ref)}>
      <span class="an-ks-ad">
        <b title={bank}>{bank}</b>
        {last4 && <small>{` •••• ${last4}`}</small>}
      </span>
      <span class="an-ks-sahip" title={row.owner}>
        {row.owner}
      </span>
      <span class="an-yatay-iz">
        {used !== null && <i style={{ width: `${Math.max(3, percent(used))}%`, backgroundColor: used >= HIGH_USE ? WARM : TONES.doluluk }} />}
      </span>
      <span class="an-ks-yuzde num">{used === null ? 'limit eksik' : `%${percent(used)}`}</span>
    </button>
  );
}

/** The share in use of the cards whose debt is known, and what they still allow; when none is known, that it is not. */
function usageLine(summary: CardLimitSummary): string {
  if (summary.available === null) return `${summary.unknownDebt} kartın borcu bilinmiyor; kullanılabilir limit bilinmiyor`;
  const whose = summary.partial ? 'Borcu bilinen kartların dolu kısmı' : 'Toplam limitin dolu kısmı';
  return `${whose} · kullanılabilir ${unmarked(summary.available)}`;
}

export function UsageSection({
  kartOzeti,
  kartSahipleri,
  kartlar,
  ac,
}: {
  kartOzeti: CardLimitSummary | null;
  kartSahipleri: OwnerLimitSummary[];
  kartlar: CardRow[];
  ac: OpenItem;
}) {
  return (
    <AnalysisCard
      ton={TONES.doluluk}
      baslik="Kart doluluğu"
      liste
      deger={kartOzeti?.used == null ? undefined : `%${percent(kartOzeti.used)}`}
      alt={kartOzeti ? usageLine(kartOzeti) : undefined}
    >
      {kartSahipleri.length > 0 && (
        <div class="an-sahipler">
          {kartSahipleri.map((owner) => (
            <OwnerUsage key={owner.sahip} owner={owner} />
          ))}
        </div>
      )}
      {kartlar.length > 0 && (
        <SteppedRows cls="an-kart-satirlar" items={kartlar} row={(row) => <CardUsageRow key={row.ref} row={row} ac={ac} />} />
      )}
    </AnalysisCard>
  );
}

/** A bill's mean of three once it has three bills; before that its last one. */
function billLine(bill: BillsSummary['bills'][number]): string {
  if (bill.mean3 !== null) return `3 ay ortalaması ${amountText(bill.mean3, 'exact')}`;
  return bill.last === null ? 'geçmiş yok' : `Son ödeme ${amountText(bill.last, 'exact')}`;
}

export function BillsSection({ faturalar, ac }: { faturalar: BillsSummary; ac: OpenItem }) {
  const largest = Math.max(1, ...faturalar.bills.map((bill) => bill.last12));
  return (
    <AnalysisCard
      ton={TONES.faturalar}
      baslik="Faturalar"
      liste
      deger={amountText(faturalar.last12, 'exact')}
      alt={`Son 12 ayda · bu yıl ${amountText(faturalar.thisYear, 'exact')}`}
    >
      {faturalar.rising.length > 0 && (
        <p class="fg-uyari">
          {`${faturalar.rising.map((bill) => `${bill.name} %${percent(bill.rise)} arttı`).join(' · ')}. Kaçak ya da sayaç hatası olabilir.`}
        </p>
      )}
      <SteppedRows
        items={faturalar.bills}
        row={(bill) => (
          <HorizontalBar
            key={bill.ref}
            ad={bill.name}
            isaret={bill.increase ? 'artış' : undefined}
            deger={amountText(bill.last12, 'exact')}
            ton={TONES.faturalar}
            alt={billLine(bill)}
            oran={bill.last12 / largest}
            onClick={() => ac(bill.ref)}
          />
        )}
      />
    </AnalysisCard>
  );
}

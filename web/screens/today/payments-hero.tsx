// The blue block at the top of Today: what is left to pay in the chosen
// period, split by kind, and the next seven days.

import { useMemo, useState } from 'preact/hooks';
import { formatMoney, type DueItem } from '../../engine';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { amountText, shortDateText, summaryAmountText, unitThenLiraText, weekdayShort } from '../../text/display-texts';
import type { Period } from '../../views/agenda';
import { todayFigures } from './today-figures';
import type { GroupTotal } from '../../views/row-groups';
import { itemDotColor } from './item-visuals';
import type { RowLabel, TodayModel } from './today-model';

const PERIODS: readonly { id: Period; ad: string; etiket: string; bos: string }[] = [
  { id: 'bugun', ad: 'Bugün', etiket: 'Bugün ödenecek', bos: 'Bugün ödenecek bir şey yok.' },
  { id: 'hafta', ad: 'Bu hafta', etiket: '7 gün içinde ödenecek', bos: 'Önümüzdeki 7 günde ödeme yok.' },
  { id: 'ay', ad: 'Bu ay', etiket: 'Bu ay ödenecek', bos: 'Bu ay ödenecek bir şey yok.' },
];

/** The band's shades, by a group's place among the groups with a total. */
const SHADES = [1, 0.72, 0.5, 0.34, 0.22];

function GroupBand({ groups }: { groups: GroupTotal[] }) {
  const shadeOf = new Map<string, number>();
  groups.filter((g) => g.total.total > 0).forEach((g, k) => shadeOf.set(g.id, SHADES[k % SHADES.length]!));
  return (
    <>
      <span class="bg-serit" aria-hidden="true">
        {groups
          .filter((g) => g.total.total > 0)
          .map((g) => (
            <i key={g.id} style={{ flexGrow: g.total.total, opacity: shadeOf.get(g.id) }} />
          ))}
      </span>
      <ul class="bg-gruplar">
        {groups.map((g) => (
          <li key={g.id}>
            <i style={{ opacity: shadeOf.get(g.id) ?? 0.25 }} />
            <span>{g.title}</span>
            {g.total.total > 0 && g.total.estimated_part > 0 && <em>yaklaşık</em>}
            <b class="num">{g.total.total === 0 ? 'Tutar eksik' : amountText(g.total.total, 'exact')}</b>
          </li>
        ))}
      </ul>
    </>
  );
}

function DayButton({ date, first, items }: { date: string; first: boolean; items: RowLabel<DueItem>[] }) {
  const { aktif } = useAppState();
  const { takvimdeAc } = useAppNavigation();
  const sum = items.reduce((total, entry) => total + (entry.item.amount ?? 0), 0);
  const day = Number(date.slice(8, 10));
  const title = items.length === 0 ? 'Ödeme yok' : items.map((e) => `${e.name} · ${unitThenLiraText(e.unitText, amountText(e.item.amount, e.item.status))}`).join('\n');
  const said =
    items.length === 0
      ? 'ödeme yok'
      : `${items.length} ödeme: ${items.map((e) => `${e.name} ${unitThenLiraText(e.unitText, amountText(e.item.amount, e.item.status))}`).join(', ')}`;
  const dayWord = first ? 'Bugün' : weekdayShort(date);
  const shownAmount = sum > 0 ? amountText(sum, 'exact') : items.length > 0 ? 'eksik' : null;
  // The name starts with what the button shows, for those who speak to the page.
  const shown = [dayWord, String(day), shownAmount].filter(Boolean).join(' ');
  let cls = first ? 'bugun' : '';
  if (items.length > 0) cls = cls ? `${cls} dolu` : 'dolu';
  return (
    <li>
      <button
        type="button"
        class={cls || undefined}
        title={title}
        aria-label={`${shown}, ${said}, takvimde aç`}
        onClick={() => takvimdeAc(date)}
      >
        <span class="bg-gun">{dayWord}</span> <span class="bg-tarih num">{day}</span>{' '}
        <span class="bg-tutar num">{shownAmount}</span>
        <span class="bg-noktalar" aria-hidden="true">
          {items.slice(0, 4).map((e, k) => (
            <i key={k} style={{ background: itemDotColor(e.item.kind, aktif.labels.get(e.item.ref)) }} />
          ))}
        </span>
      </button>
    </li>
  );
}

export function PaymentsHero({ m }: { m: TodayModel }) {
  const state = useAppState();
  const { ctx } = state;
  const [period, setPeriod] = useState<Period>('hafta');
  const summary = useMemo(() => todayFigures(state).period(period), [state.aktif, ctx, period]);
  const shown = PERIODS.find((p) => p.id === period)!;
  const { total, count, groups, earlierOverdue } = summary;
  const lastWeekItem = m.view.week.items.at(-1);
  let alt = `${count} ödeme`;
  if (earlierOverdue > 0) alt += ` · ${earlierOverdue} gecikmiş dahil`;
  if (period === 'hafta' && lastWeekItem) alt += ` · son gün ${shortDateText(lastWeekItem.due_date, ctx.today)}`;
  if (total.unknown_count > 0) alt += ` · ${total.unknown_count} tutar eksik`;

  return (
    <article class="duz-blok bg-hero" aria-label="Ödenecekler">
      <div class="bg-ust">
        <div class="bg-sol">
          <div class="bg-donem" role="group" aria-label="Dönem">
            {PERIODS.map((p) => (
              <button key={p.id} type="button" aria-pressed={p.id === period} onClick={() => setPeriod(p.id)}>
                {p.ad}
              </button>
            ))}
          </div>
          <span class="bg-etiket">{total.status === 'INCOMPLETE' ? `${shown.etiket} · bilinen` : shown.etiket}</span>
          <span class="bg-deger">
            <b class="num" title={formatMoney(total.total, { style: 'full' })}>
              {summaryAmountText(total.total, 'exact')}
            </b>
            {total.estimated_part > 0 && <em>yaklaşık</em>}
          </span>
          <span class="bg-alt">{alt}</span>
        </div>
        <div class="bg-sag">{groups.length > 0 ? <GroupBand groups={groups} /> : <p class="bg-bos">{shown.bos}</p>}</div>
      </div>
      <ol class="bg-gunler" aria-label="Önümüzdeki 7 gün">
        {m.days.map((date, k) => (
          <DayButton key={date} date={date} first={k === 0} items={m.week.filter((e) => e.item.due_date === date)} />
        ))}
      </ol>
    </article>
  );
}

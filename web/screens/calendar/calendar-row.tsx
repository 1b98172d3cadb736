// One payment row of the Calendar: the item's badge, name and amount open its
// detail; "Ödendi" opens the pay dialog when the user may pay it.

import { useMemo } from 'preact/hooks';
import { ownerById, ownerIdOf, visibleOwners } from '../../state/profiles';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { useSyncRights } from '../../sync/sync-provider';
import { amountText, daysUntilText } from '../../text/display-texts';
import { BankBadge, KIND_VISUALS } from '../../ui/badges';
import { categoryVisual } from '../../ui/category-visuals';
import { profileColor } from '../../ui/css-values';
import { Icon } from '../../ui/icon';
import { memo } from '../../ui/memo';
import { renderEstimated } from '../../ui/render-estimated';
import { isReflected, rowLast4, type DayRow } from '../../views/day-rows';

const PILL_TEXTS: Partial<Record<DayRow['status'], string>> = { overdue: 'gecikti', paid: 'ödendi' };

// What makes an estimated amount certain depends on what it is an estimate
// of: only a card has a statement to wait for.
const ESTIMATE_TOOLTIPS: Readonly<Record<string, string>> = {
  card: 'Uygulamanın tahmini; ekstre gelince kesinleşir',
  overdraft: 'Uygulamanın tahmini; banka faizi tahsil edince kesinleşir',
  loan: 'Uygulamanın tahmini; bankanın bildirdiği taksitle kesinleşir',
  recurring: 'Son faturaların ortalaması; fatura gelince kesinleşir',
  personal_debt: 'Bugünkü kurla TL karşılığı; ödeme gününün kuruyla değişir',
};

export function amountTooltip(row: DayRow): string | null {
  if (row.amount === null) return 'Bu ödemenin tutarını gir; şu an toplama dahil değil';
  if (row.amountStatus === 'estimated') return ESTIMATE_TOOLTIPS[row.kind] ?? 'Uygulamanın tahmini';
  if (row.amountStatus === 'unverified') return 'Son bilinen tutar; yeni dönem girilmedi, tutar değişmiş olabilir';
  return null;
}

function pillText(row: DayRow, today: string): string | null {
  const fixed = PILL_TEXTS[row.status];
  if (fixed) return fixed;
  return row.date !== null && row.date >= today ? daysUntilText(today, row.date) : null;
}

function subLine(row: DayRow): string {
  if (isReflected(row)) return `Karta yansır · ${row.reflectedOn}`;
  if (row.minimum && row.minimum.amount !== null) {
    return `${row.typeLabel} · asgari ${amountText(row.minimum.amount, row.minimum.status)}`;
  }
  return row.typeLabel;
}

function RowIcon({ row }: { row: DayRow }) {
  const reflected = isReflected(row);
  const label = row.label;
  if (label?.bank && !reflected) {
    return <BankBadge name={label.bank} bankId={label.bank_id} color={label.color} size={34} />;
  }
  if (reflected) {
    return (
      <span class="tk-icon soft" aria-hidden="true">
        <Icon name="card" size={17} />
      </span>
    );
  }
  if (row.kind === 'recurring') {
    const visual = categoryVisual(label?.category, label?.name);
    return (
      <span class="tk-icon" aria-hidden="true" style={{ background: visual.bg }}>
        {visual.icon(17)}
      </span>
    );
  }
  const visual = Object.hasOwn(KIND_VISUALS, row.kind) ? KIND_VISUALS[row.kind]! : KIND_VISUALS.card!;
  return (
    <span class="tk-icon" aria-hidden="true" style={{ background: visual.bg }}>
      <Icon name={visual.icon} size={17} />
    </span>
  );
}

/** The profile dot, only where rows of several profiles can meet. */
function OwnerMark({ itemId }: { itemId: string }) {
  const { aktif } = useAppState();
  const owners = useMemo(() => visibleOwners(aktif.portfolio), [aktif]);
  if (owners.length < 2) return null;
  const owner = ownerById(aktif.portfolio, ownerIdOf(aktif.portfolio, itemId));
  if (!owner) return null;
  return <span class="tk-sahip" title={owner.name} aria-hidden="true" style={{ background: profileColor(owner.color) }} />;
}

/**
 * Rows are kept per month, so an unchanged row is the same object and is not
 * drawn again. `stepRow` marks a row of a list drawn in steps.
 */
export const CalendarRow = memo(function CalendarRow({ s, stepRow = false }: { s: DayRow; stepRow?: boolean }) {
  const { ctx } = useAppState();
  const { open } = useAppNavigation();
  const { yetkiOf } = useSyncRights();
  const reflected = isReflected(s);
  const pill = pillText(s, ctx.today);
  const amount = amountText(s.amount, s.amountStatus);
  const tooltip = amountTooltip(s);
  const sub = subLine(s);
  const last4 = rowLast4(s);
  // The button is named by what it shows, in its order, and then by what
  // only a screen reader says: so the name starts with the visible text.
  const unseen = [...(tooltip ? [tooltip] : []), 'ayrıntı'].join(', ');
  const payable = s.item_ref !== null && s.status !== 'paid' && yetkiOf(s.ref).ode;

  let rowClass = 'tk-row';
  if (reflected) rowClass += ' reflected';
  if (s.status === 'paid') rowClass += ' paid';

  return (
    <li class={rowClass} data-step-row={stepRow || undefined}>
      <button type="button" class="tk-row-main" onClick={() => open({ type: 'detail', ref: s.ref })}>
        <RowIcon row={s} />
        <span class="tk-row-text">
          <b>
            <OwnerMark itemId={s.ref} />
            <span class="tk-ad" title={s.name}>
              {s.name}
            </span> {last4 && <span class="tk-son4 num">•••• {last4}</span>}
          </b>{' '}
          <small title={sub}>{renderEstimated(sub)}</small>
        </span>{' '}
        <span class={s.amount === null ? 'tk-amt num missing' : 'tk-amt num'} title={tooltip ?? undefined}>
          {s.unitText ? (
            // In its own unit first; the lira under it, so a narrow list keeps the name.
            <>
              {s.unitText}
              <span class="okunur"> · </span>
              <small class="tk-amt-tl">{renderEstimated(amount)}</small>
            </>
          ) : (
            renderEstimated(amount)
          )}
        </span>{' '}
        {pill && !reflected ? <span class={`tk-pill ${s.status}`}>{pill}</span> : <span />}
        <span class="okunur">{`, ${unseen}`}</span>
      </button>
      {payable ? (
        <button
          type="button"
          class="tk-pay"
          aria-label={`${s.name} ödendi olarak işaretle`}
          onClick={() => open({ type: 'pay', item_ref: s.item_ref! })}
        >
          Ödendi
        </button>
      ) : (
        <span class="tk-pay-gap" />
      )}
    </li>
  );
});

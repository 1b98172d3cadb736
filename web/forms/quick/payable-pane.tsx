// Mode "odeme" of the quick sheet: the time, kind and profile chips and the
// rows that can be paid, overdue first.

import type { Owner } from '../../engine';
import { renderEstimated } from '../../ui/render-estimated';
import type { PayableItem } from '../../views/payables';
import { kindGroups } from '../../views/row-groups';
import { QuickChip } from './quick-chip';
import { useRowsDrawn } from './rows-drawn';

export const TIME_CHIPS: readonly (readonly [id: string, title: string])[] = [
  ['tumu', 'Tümü'],
  ['geciken', 'Geciken'],
  ['hafta', 'Bu hafta'],
  ['ay', 'Bu ay'],
  ['ileri', 'Vadesi gelmemiş'],
  ['vadesiz', 'Vadesiz (KMH, kişi)'],
];

export interface PayableFilters {
  period: string;
  group: string | null;
  sahip: string | null;
}

export interface PayablePaneProps {
  all: readonly PayableItem[];
  shown: readonly PayableItem[];
  /** The kind groups among all rows. */
  groups: readonly string[];
  /** The visible profiles, when there are several. */
  owners: readonly Owner[] | null;
  filters: PayableFilters;
  onFilters: (filters: PayableFilters) => void;
  notice: string | null;
  onChoose: (itemRef: string) => void;
}

export function PayablePane({ all, shown, groups, owners, filters, onFilters, notice, onChoose }: PayablePaneProps) {
  const set = (change: Partial<PayableFilters>) => onFilters({ ...filters, ...change });
  const drawn = useRowsDrawn(shown);
  // The row names its profile where the sheet offers the profiles to choose from.
  const sub = (row: PayableItem) => (owners && row.ownerName ? `${row.subtitle} · ${row.ownerName}` : row.subtitle);
  return (
    <>
      {notice && (
        <p class="hz-bildirim" role="status">
          {notice}
        </p>
      )}
      <div class="hz-cipler" role="group" aria-label="Süzgeçler">
        {TIME_CHIPS.map(([id, title]) => (
          <QuickChip key={id} secili={filters.period === id} onPress={() => set({ period: id })}>
            {title}
          </QuickChip>
        ))}
        {groups.length > 1 && (
          <>
            <span class="hz-ayrac" />
            {kindGroups
              .filter((group) => groups.includes(group.id))
              .map((group) => (
                <QuickChip
                  key={group.id}
                  secili={filters.group === group.id}
                  onPress={() => set({ group: filters.group === group.id ? null : group.id })}
                >
                  {group.title}
                </QuickChip>
              ))}
          </>
        )}
        {owners && (
          <>
            <span class="hz-ayrac" />
            {owners.map((owner) => (
              <QuickChip
                key={owner.id}
                secili={filters.sahip === owner.id}
                onPress={() => set({ sahip: filters.sahip === owner.id ? null : owner.id })}
              >
                {owner.name}
              </QuickChip>
            ))}
          </>
        )}
      </div>
      <p class="hz-not">
        {shown.length} / {all.length} · vadesi gelmemişler de ödenebilir (tamamı, asgari ya da kısmi); KMH'ye istediğin zaman
      </p>
      {shown.length === 0 ? (
        <p class="hz-bos">{all.length === 0 ? 'Ödenecek kalem yok.' : 'Bu süzgeçte kalem yok.'}</p>
      ) : (
        <ul class="hz-liste">
          {shown.slice(0, drawn).map((row) => (
            <li key={row.item_ref}>
              <button type="button" class={row.overdue ? 'hz-satir gecikti' : 'hz-satir'} onClick={() => onChoose(row.item_ref)}>
                <span class="hz-tarih">
                  <b>{renderEstimated(row.dateText)}</b>
                  <small>{renderEstimated(row.dueText)}</small>
                </span>
                <span class="hz-ad">
                  <b title={row.name}>{renderEstimated(row.name)}</b>
                  <small title={sub(row)}>{renderEstimated(sub(row))}</small>
                </span>
                <span class={row.amountMissing ? 'hz-tutar eksik' : 'hz-tutar'}>{renderEstimated(row.amountText)}</span>
                <span class="hz-git" aria-hidden="true">
                  Öde
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

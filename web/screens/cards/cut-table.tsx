// The Cards screen's table: the main cards grouped by the week of the month
// they are cut in, with the wait a spend made today gets until its due date.

import { Icon } from '../../ui/icon';
import { cardBackground } from '../../ui/css-values';
import { renderEstimated } from '../../ui/render-estimated';
import { NetworkLogo } from '../../forms/network-logo';
import { cutDayText, type CutGroup, type CutRow } from './cut-groups';

function rowClass(row: CutRow): string | undefined {
  if (row.best) return 'best';
  return row.inactive ? 'pasif' : undefined;
}

function Row({ row, onOpen }: { row: CutRow; onOpen(ref: string): void }) {
  const program = row.label?.program;
  const line = `${row.name} · ${row.owner}${row.label?.last4 ? ` · ••${row.label.last4}` : ''}${row.inactive ? ' · pasif' : ''}`;
  return (
    <tr class={rowClass(row)} onClick={() => onOpen(row.ref)}>
      <td>
        <span class="kt-kart">
          <span class="kt-dot" aria-hidden="true" style={{ background: cardBackground(row.label?.gradient) }} />
          <span class="kt-name">
            <b>{program ? `${row.bank} · ${program}` : row.bank}</b>
            <small>{line}</small>
          </span>
          <NetworkLogo network={row.label?.network} height={10} />
        </span>
      </td>
      <td>{row.cutDay === null ? '—' : cutDayText(row.cutDay)}</td>
      <td>{row.due ?? '—'}</td>
      <td>{row.days === null ? '—' : <span class={row.best ? 'kt-days best' : 'kt-days'}>{row.days} gün</span>}</td>
      <td class="r num">
        <b>{row.limit}</b>
        <small>{renderEstimated(row.debt)}</small>
      </td>
      <td>
        <button
          type="button"
          class="kt-open"
          aria-label={`${row.name} ayrıntısı`}
          onClick={(event) => {
            // The row opens the same drawer; one click opens it once.
            event.stopPropagation();
            onOpen(row.ref);
          }}
        >
          <Icon name="chevron" size={14} />
        </button>
      </td>
    </tr>
  );
}

export function CutTable({ groups, onOpen }: { groups: readonly CutGroup[]; onOpen(ref: string): void }) {
  return (
    <section class="panel kt-table-wrap">
      <div class="kt-kaydir">
        <table class="kt-table">
          <thead>
            <tr>
              <th>Banka / profil</th>
              <th>Kesim</th>
              <th>Son ödeme</th>
              <th>Vade</th>
              <th class="r">Limit / borç</th>
              <th aria-label="Ayrıntı" />
            </tr>
          </thead>
          {groups.map((group) => (
            <tbody key={group.id}>
              <tr class="kt-group">
                <th colSpan={6}>{`${group.title} · ${group.rows.length} kart`}</th>
              </tr>
              {group.rows.map((row) => (
                <Row key={row.ref} row={row} onOpen={onOpen} />
              ))}
            </tbody>
          ))}
        </table>
      </div>
      <p class="kt-note">Vade: bugün harcarsan son ödemeye kalan gün. En uzun vade yeşil.</p>
    </section>
  );
}

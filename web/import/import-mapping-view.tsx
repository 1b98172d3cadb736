// The sheet once a CSV file is loaded: whose records they are, one kind for
// rows that name none, which column feeds which field, and a preview of what
// the rows became, with the installments a loan under way starts with paid.

import type { IsoDate, Owner } from '../engine';
import { IMPORT_FIELDS, IMPORT_KIND_OPTIONS } from './import-fields';
import { paidAtImport, paidAtImportText } from './paid-at-import';
import { incompleteReasonText, manualReasonText } from './row-reasons';
import type { ColumnMapping, ImportField, ImportKind, IncompleteRow, ManualRow, ReadyRow, SortedImport } from './types';

/** At most this many rows of each list are listed. */
const LISTED = 50;

export type Sorting = { sorted: SortedImport } | { hata: string };

export interface MappingViewProps {
  owners: readonly Owner[];
  owner: string;
  onOwner(id: string): void;
  kind: ImportKind | '';
  onKind(kind: ImportKind | ''): void;
  headers: readonly string[];
  mapping: ColumnMapping;
  onColumn(field: ImportField, column: number | null): void;
  sorting: Sorting;
  today: IsoDate;
}

function readyName(r: ReadyRow): string {
  return r.values.name ?? r.values.counterparty ?? r.values.bank ?? '—';
}

function rowName(r: IncompleteRow | ManualRow): string {
  return r.values.name ?? r.values.bank ?? '—';
}

/** "hazır", and what the row is taken to have paid already. */
function readyText(r: ReadyRow, today: IsoDate): string {
  const paid = paidAtImport(r.draft, today);
  return paid === null ? 'hazır' : `hazır · ${paidAtImportText(paid)}`;
}

function Preview({ sorted, today }: { sorted: SortedImport; today: IsoDate }) {
  return (
    <>
      <h3 class="ak-h3">Önizleme</h3>
      <p class="ak-sayilar">
        <b>{sorted.ready.length}</b> hazır · <b>{sorted.incomplete.length}</b> eksik · <b>{sorted.unreadable.length}</b> okunamadı ·{' '}
        <b>{sorted.duplicates.length}</b> tekrar
        {sorted.manual.length > 0 && (
          <>
            {' '}
            · <b>{sorted.manual.length}</b> elle eklenmeli
          </>
        )}
      </p>
      {/* It scrolls past a few rows: a keyboard scrolls it once it has the focus. */}
      <ul class="ak-liste" tabIndex={0} aria-label="Önizleme satırları">
        {sorted.ready.slice(0, LISTED).map((r) => (
          <li key={`h${r.row}`}>
            <span class="ak-satir">Satır {r.row}</span> <b>{readyName(r)}</b> <span class="ak-durum">{readyText(r, today)}</span>
          </li>
        ))}
        {sorted.manual.slice(0, LISTED).map((r) => (
          <li key={`m${r.row}`} class="elle">
            <span class="ak-satir">Satır {r.row}</span> <b>{rowName(r)}</b> <span class="ak-durum">{manualReasonText(r.kind)}</span>
          </li>
        ))}
        {sorted.incomplete.slice(0, LISTED).map((r) => (
          <li key={`e${r.row}`} class="eksik">
            <span class="ak-satir">Satır {r.row}</span> <b>{rowName(r)}</b> <span class="ak-durum">{incompleteReasonText(r)}</span>
          </li>
        ))}
      </ul>
      {sorted.manual.length > 0 && (
        <p class="ak-not">KMH ve karta bağlı olmayan taksit aktarılmaz; onları Ekle → Hesap (KMH) ve Ekle → Taksit ile elle ekle.</p>
      )}
      {sorted.incomplete.length > 0 && (
        <p class="ak-not">Eksik satırlar eklenmez; tabloyu düzeltip yeniden seçebilir ya da sonra elle ekleyebilirsin.</p>
      )}
    </>
  );
}

export function MappingView(props: MappingViewProps) {
  const { headers, mapping, onColumn, sorting } = props;
  return (
    <div class="ak-esle">
      <div class="ak-ust">
        <label>
          <span>Kayıtlar kime ait</span>
          <select class="ek-select" value={props.owner} onChange={(e) => props.onOwner(e.currentTarget.value)}>
            {props.owners.map((o) => (
              <option key={o.id} value={o.id}>
                {o.name}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span>Tür</span>
          <select class="ek-select" value={props.kind} onChange={(e) => props.onKind(e.currentTarget.value as ImportKind | '')}>
            {IMPORT_KIND_OPTIONS.map((o) => (
              <option key={o.value} value={o.value}>
                {o.text}
              </option>
            ))}
          </select>
        </label>
      </div>
      <h3 class="ak-h3">Sütunlar</h3>
      <div class="ak-eslem">
        {IMPORT_FIELDS.map(({ field, label }) => (
          <label key={field}>
            <span>{label}</span>
            <select
              class="ek-select"
              value={mapping[field] === undefined ? '' : String(mapping[field])}
              onChange={(e) => {
                const value = e.currentTarget.value;
                onColumn(field, value === '' ? null : Number(value));
              }}
            >
              <option value="">—</option>
              {headers.map((header, column) => (
                <option key={column} value={String(column)}>
                  {header.trim() === '' ? `Sütun ${column + 1}` : header}
                </option>
              ))}
            </select>
          </label>
        ))}
      </div>
      {'hata' in sorting ? <p class="ak-hata">{sorting.hata}</p> : <Preview sorted={sorting.sorted} today={props.today} />}
    </div>
  );
}

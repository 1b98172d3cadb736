// The sheet once a CSV file is loaded: whose records they are, one kind for
// rows that name none, which column feeds which field, and the preview of
// what the rows became.

import type { Owner } from '../engine';
import { IMPORT_FIELDS, IMPORT_KIND_OPTIONS } from './import-fields';
import { Preview, type PreviewProps } from './import-preview';
import type { ColumnMapping, ImportField, ImportKind, SortedImport } from './types';

export type Sorting = { sorted: SortedImport } | { hata: string };

export interface MappingViewProps extends Omit<PreviewProps, 'sorted'> {
  owners: readonly Owner[];
  owner: string;
  onOwner(id: string): void;
  kind: ImportKind | '';
  onKind(kind: ImportKind | ''): void;
  headers: readonly string[];
  mapping: ColumnMapping;
  onColumn(field: ImportField, column: number | null): void;
  sorting: Sorting;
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
      {'hata' in sorting ? (
        <p class="ak-hata">{sorting.hata}</p>
      ) : (
        <Preview sorted={sorting.sorted} underWay={props.underWay} choices={props.choices} onChoice={props.onChoice} />
      )}
    </div>
  );
}

// The application state as stored records and back: the portfolio's tables,
// then one record per payment, then one per label. Local values ride along in
// the same record list but never enter the state.

import type { Payment, RecordData, RecordTable } from '../engine';
import { migrateLabelGradients, portfolioToTables, tablesToPortfolio } from '../engine';
import { canonicalJson } from './canonical-json';
import type { Label, Labels } from './label';
import type { AppState } from './store';
import type { StoredRecord } from './stored-record';
import { labelsEntity, localEntity, paymentsEntity } from './stored-record';

export function recordsFromState(state: AppState): StoredRecord[] {
  const { tables, payments } = portfolioToTables(state.portfolio);
  const out: StoredRecord[] = [];
  for (const [entity, table] of tables) {
    for (const [id, data] of table) out.push({ entity, id, data });
  }
  for (const payment of payments) {
    out.push({ entity: paymentsEntity, id: payment.id, data: payment as unknown as RecordData });
  }
  for (const [id, label] of state.labels) {
    out.push({ entity: labelsEntity, id, data: label as unknown as RecordData });
  }
  return out;
}

/** Fails as the portfolio reader fails on a record it cannot read. */
export function stateFromRecords(records: readonly StoredRecord[]): AppState {
  const tables = new Map<string, RecordTable>();
  const payments: Payment[] = [];
  const labels = new Map<string, Label>();
  for (const { entity, id, data } of records) {
    if (entity === localEntity) continue;
    if (entity === paymentsEntity) payments.push(data as unknown as Payment);
    else if (entity === labelsEntity) labels.set(id, data as unknown as Label);
    else {
      let table = tables.get(entity);
      if (!table) tables.set(entity, (table = new Map()));
      table.set(id, data);
    }
  }
  return {
    portfolio: tablesToPortfolio({ tables, payments }),
    labels: migrateLabelGradients(labels as Labels) as Labels,
  };
}

/** Each record reduced to entity, id and canonical data; any other field is dropped. */
export function canonicalRecords(records: readonly StoredRecord[]): StoredRecord[] {
  return records.map(({ entity, id, data }) => ({ entity, id, data: canonicalJson(data) as RecordData }));
}

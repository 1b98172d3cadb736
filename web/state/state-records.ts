// The application state as stored records and back: the portfolio's tables,
// then one record per payment, then one per label. Local values ride along in
// the same record list but never enter the state.

import type { Payment, RecordData, RecordTable } from '../engine';
import { migrateLabelGradients, portfolioToTables, tablesToPortfolio } from '../engine';
import type { Label, Labels } from './item-label';
import type { AppState } from './store';

/** One record of the vault as the page handles it. */
export interface StoredRecord {
  entity: string;
  id: string;
  data: RecordData;
}

export const paymentsEntity = 'payments';
export const labelsEntity = 'labels';
/** Values kept on this device only: never part of the portfolio, never synced. */
export const localEntity = 'yerel';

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

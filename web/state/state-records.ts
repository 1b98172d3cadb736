// The application state as stored records and back: the portfolio's tables,
// then one record per payment, then one per label. Local values ride along in
// the same record list but never enter the state.

import type { Payment, RecordData, RecordTable, SetAsideRecord } from '../engine';
import {
  checkStoredPayment,
  isRecordData,
  portfolioToTables,
  readPortfolio,
  recordEntities,
} from '../engine';
import type { Label, Labels } from './item-label';
import type { AppState } from './store';
import { migrateLabelGradients } from './label-gradients';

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

export interface StoredRead {
  state: AppState;
  /**
   * The state exactly as the records hold it, before the changes a load
   * makes of its own (the labels' new card faces): what this version writes
   * for those records unchanged.
   */
  asRead: AppState;
  /** Records left out of the state, in the order met. */
  setAside: SetAsideRecord[];
}

const knownEntities = new Set<string>([...recordEntities, paymentsEntity, labelsEntity, localEntity]);
// Entities whose records are items that can carry a label.
const itemEntities = new Set<string>(['sources', 'obligations']);

/**
 * The state of every record that can be read, for opening the vault: a record
 * of an entity this version does not know, a payment or label that is not
 * one, and every item the portfolio reader sets aside (with its label) are
 * left out and named instead of failing the whole read.
 */
export function readStoredRecords(records: readonly StoredRecord[]): StoredRead {
  const setAside: SetAsideRecord[] = [];
  const tables = new Map<string, RecordTable>();
  const payments: Payment[] = [];
  const labels = new Map<string, Label>();
  for (const { entity, id, data } of records) {
    if (entity === localEntity) continue;
    if (!knownEntities.has(entity)) {
      setAside.push({ entity, id, reason: `bilinmeyen kayıt türü: ${entity}` });
    } else if ((entity === paymentsEntity || entity === labelsEntity) && !isRecordData(data)) {
      setAside.push({ entity, id, reason: 'kayıt verisi nesne değil' });
    } else if (entity === paymentsEntity) {
      try {
        checkStoredPayment(data);
        payments.push(data as unknown as Payment);
      } catch (failure) {
        setAside.push({ entity, id, reason: failure instanceof Error ? failure.message : String(failure) });
      }
    } else if (entity === labelsEntity) labels.set(id, data as unknown as Label);
    else {
      let table = tables.get(entity);
      if (!table) tables.set(entity, (table = new Map()));
      table.set(id, data);
    }
  }
  const read = readPortfolio({ tables, payments });
  for (const record of read.setAside) {
    setAside.push(record);
    if (itemEntities.has(record.entity) && labels.delete(record.id)) {
      setAside.push({ entity: labelsEntity, id: record.id, reason: record.reason });
    }
  }
  return {
    state: { portfolio: read.portfolio, labels: migrateLabelGradients(labels as Labels) as Labels },
    asRead: { portfolio: read.portfolio, labels },
    setAside,
  };
}

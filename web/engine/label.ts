// The display data of one item, kept beside the portfolio under the item's id.
// Ids come from imports and other devices, so labels live in a Map, where an
// id such as "__proto__" is just another key.

import type { IsoDate } from './dates';
import type { Money } from './money';

export interface StatementEntry {
  period_end: IsoDate | null;
  statement_amount: Money;
  minimum_amount: Money | null;
  due_date: IsoDate | null;
  entered_at: IsoDate;
}

export interface Label {
  name: string;
  bank_id?: string; // bank catalog id
  bank?: string; // bank name as typed
  color?: string; // the bank's colour
  last4?: string;
  program?: string;
  network?: string;
  gradient?: string; // card face background: a preset reference or a gradient text
  category?: string; // recurring payments
  degisken?: boolean; // a recurring payment whose amount varies
  kmh_limit?: Money;
  archived?: boolean;
  silindi?: IsoDate; // day the item went to the trash
  silindiIle?: string; // id of the item it went to the trash with
  updated_at?: IsoDate;
  unit_id?: string;
  ekstreler?: readonly StatementEntry[];
}

export type Labels = ReadonlyMap<string, Label>;

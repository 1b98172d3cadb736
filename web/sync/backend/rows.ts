// Reading lists from the backend's tables, and the filters of its query
// grammar.
//
// A list read must come back as a JSON array of objects. Anything else (an
// HTML page from a proxy, an error text with status 200) fails the read: read
// as "no rows", a missing membership list would make a sync pass delete every
// shared record on the device.

import type { BackendClient } from './backend-client';
import { notSignedIn, unreadableAnswer } from './sunucu-hatasi';

export type Row = Record<string, unknown>;

export async function readRows(client: BackendClient, path: string): Promise<Row[]> {
  const body = await client.rest(path);
  if (!Array.isArray(body) || !body.every((row) => typeof row === 'object' && row !== null && !Array.isArray(row))) {
    throw unreadableAnswer();
  }
  return body as Row[];
}

/** "<column>=eq.<value>", the value escaped for the address. */
export function eq(column: string, value: string | number): string {
  return `${column}=eq.${encodeURIComponent(String(value))}`;
}

export function isIn(column: string, values: readonly string[]): string {
  return `${column}=in.(${values.map((value) => encodeURIComponent(value)).join(',')})`;
}

/** A table read: "<table>?select=<columns>&<filters…>". */
export function selectFrom(table: string, columns: string, ...filters: string[]): string {
  return [`${table}?select=${columns}`, ...filters].join('&');
}

/** A write's target: "<table>?<filters…>". */
export function where(table: string, ...filters: string[]): string {
  return `${table}?${filters.join('&')}`;
}

export const minimal = 'return=minimal';

/** The signed-in user, or the failure of a call made while signed out. */
export function signedInUser(client: BackendClient): { id: string; eposta: string } {
  const tokens = client.oturum;
  if (tokens === null) throw notSignedIn();
  return tokens.kullanici;
}

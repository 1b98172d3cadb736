// Opening the vault: created when new, opened, its records listed. The page's
// first script starts this before the rest of the page is loaded, so the
// vault's answer travels while that part is fetched and compiled; the vault
// store's first load then takes the listing instead of asking again.

import type { RecordData } from '../engine';
import { hasHostChannel, invoke } from './host-invoke';
import { toVaultError, VaultError } from './vault-error';

/** Sends one host command by name; resolves with its value, rejects with its error payload. */
export type HostCall = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

/**
 * One element of the records_list reply: a record with its data, or a row the
 * host could not read, named by its key and a reason instead of its data.
 */
export interface ListedRow {
  entity: string;
  id: string;
  data?: RecordData;
  unreadable?: string;
}

/** A host command whose failure, whatever it is, comes back as a VaultError. */
export async function callVaultWith<T>(call: HostCall, cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await call(cmd, args)) as T;
  } catch (failure) {
    throw toVaultError(failure);
  }
}

/**
 * Opens the vault, creating it first when there is none yet, and lists its
 * records. Opening is tried first: a vault that exists, which every start but
 * the first meets, is then open after one answer instead of two, and its
 * records are asked for that much sooner. Only a vault not made yet is looked
 * at, made and opened; every other failure of the opening stands.
 */
export async function openVault(call: HostCall): Promise<ListedRow[]> {
  try {
    await callVaultWith(call, 'vault_open');
  } catch (failure) {
    if (!(failure instanceof VaultError && failure.code === 'not_initialized')) throw failure;
    if ((await callVaultWith<string>(call, 'vault_status')) === 'new') await callVaultWith(call, 'vault_create');
    await callVaultWith(call, 'vault_open');
  }
  return callVaultWith<ListedRow[]>(call, 'records_list');
}

let ahead: Promise<ListedRow[]> | null = null;

/** Starts opening the page's vault now, when a native host answers commands. */
export function openVaultAhead(): void {
  if (ahead || !hasHostChannel()) return;
  ahead = openVault(invoke);
  // Not an unhandled failure: the store's first load receives it.
  ahead.catch(() => {});
}

/** The opening started ahead, handed out once; null when none was started or it was taken. */
export function takeOpeningAhead(): Promise<ListedRow[]> | null {
  const taken = ahead;
  ahead = null;
  return taken;
}

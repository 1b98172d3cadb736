// Opening the vault: created when new, opened and its records listed. The page's
// first script starts this before the rest of the page is loaded, so the
// vault's answers travel while that part is fetched and compiled; the vault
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

/** What the opening answers before the records: their version and the local values. */
export interface OpeningAnswer {
  version: string;
  local: ListedRow[];
}

/** The vault's records as one opening lists them, and their version (see records_version). */
export interface OpenedVault {
  rows: ListedRow[];
  version: string;
}

async function openWith(call: HostCall): Promise<OpeningAnswer> {
  try {
    return await callVaultWith<OpeningAnswer>(call, 'records_open');
  } catch (failure) {
    if (!(failure instanceof VaultError && failure.code === 'not_initialized')) throw failure;
    if ((await callVaultWith<string>(call, 'vault_status')) === 'new') await callVaultWith(call, 'vault_create');
    return callVaultWith<OpeningAnswer>(call, 'records_open');
  }
}

/**
 * Opens the vault, creating it first when there is none yet, and lists its
 * records. A vault that exists, which every start but the first meets, is
 * opened by one command, which answers at once with the records' version and
 * the local values, and `answered` is given that answer. The records are
 * asked for right after it returns; when it returns a promise (it drew
 * something), only once that has resolved: their listing in the host and
 * their reading in the page would take the processor from that drawing.
 * Only a vault not made yet is looked at, made and opened; every other
 * failure of the opening stands.
 */
export async function openVault(
  call: HostCall,
  answered: (answer: OpeningAnswer) => Promise<void> | void = () => {},
): Promise<OpenedVault> {
  const answer = await openWith(call);
  const shown = answered(answer);
  if (shown) await shown;
  const rows = await callVaultWith<ListedRow[]>(call, 'records_list');
  return { rows, version: answer.version };
}

let ahead: Promise<OpenedVault> | null = null;

/**
 * Starts opening the page's vault now, when a native host answers commands.
 * `answered` is given the opening's first answer; when it drew something, it
 * returns a promise that resolves once that is on the screen, and the
 * records are asked for only then. Resolves once the first answer is dealt
 * with that way, or the opening failed, or there is no host.
 */
export function openVaultAhead(answered: (answer: OpeningAnswer) => Promise<void> | undefined = () => undefined): Promise<void> {
  if (ahead || !hasHostChannel()) return Promise.resolve();
  let handled: () => void = () => {};
  const firstAnswer = new Promise<void>((resolve) => (handled = resolve));
  ahead = openVault(invoke, (answer) => {
    let shown: Promise<void> | undefined;
    try {
      shown = answered(answer);
    } catch {
      // What is drawn ahead never stops the opening.
    }
    if (!shown) {
      handled();
      return;
    }
    return shown.then(handled, handled);
  });
  // Not an unhandled failure: the store's first load receives it.
  ahead.catch(() => {});
  ahead.finally(handled).catch(() => {});
  return firstAnswer;
}

/** The opening started ahead, handed out once; null when none was started or it was taken. */
export function takeOpeningAhead(): Promise<OpenedVault> | null {
  const taken = ahead;
  ahead = null;
  return taken;
}

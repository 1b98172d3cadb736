// What the screens read of sign-in, sync and sharing, in three parts: the
// state of sync, the user's rights per profile and item, and the account
// actions. The provider that holds them (sync-provider.tsx, over
// sync-controller.ts) sits just inside the application state's. Each part has
// its own context: a pass changes the state several times, while the rights
// change only with a role or the portfolio and the actions never, so the
// shell and the rows that only ask for rights are not drawn again by a pass.

import { createContext } from 'preact';
import { useProvided } from '../state/provided-context';
import type { AuthTokens } from './backend/auth-tokens';
import type { BackendClient } from './backend/backend-client';
import type { AccountIdentity } from './crypto/identity';
import type { Rights } from './rights';
import type { SyncState } from './sync-state';

/** "kapali" while sync is off; else how the last pass went, "esitleniyor" during one. */
export type SyncHal = 'kapali' | 'esitleniyor' | 'hazir' | 'hata';

/**
 * After a sign-in: the account's identity is elsewhere and must come from the
 * recovery code or another device; or it was made now, with the recovery code
 * to show once; or the identity held here is the account's ({}).
 */
export type SignInOutcome = { kodGerekli: true } | { kurtarmaKodu: string } | Record<string, never>;

/** The state of sign-in and sync. */
export interface SyncSnapshot {
  /** The stored tokens and sync state have been read. */
  yuklendi: boolean;
  /** The backend client; null until `yuklendi`. */
  ist: BackendClient | null;
  oturum: AuthTokens | null;
  durum: SyncState;
  hal: SyncHal;
  /** The message of the last failed pass; cleared by the next good one. */
  hata: string | null;
  /**
   * What other devices did to this computer's changes since the page was
   * loaded or signed in, newest first, each told once: "Kira: adı diğer
   * cihazda 'Kira (N)' olarak değişti".
   */
  notices: readonly string[];
}

/** The account actions. */
export interface SyncActions {
  /** Asks for a sign-in code. */
  kodGonder(eposta: string): Promise<void>;
  /** `input`: the code from the mail, or the sign-in link pasted whole. */
  girisYap(eposta: string, input: string): Promise<SignInOutcome>;
  kurtarmaKoduylaAc(kod: string): Promise<void>;
  /** Stores an identity received from another device. */
  kimligiYaz(kimlik: AccountIdentity): Promise<void>;
  /** Turns sync and sharing on, then runs a pass. */
  paylasimiBaslat(): Promise<void>;
  /** Runs a pass now (or one more after the running one); its outcome shows in `hal` and `hata`. */
  simdiEsitle(): Promise<void>;
  durumuYaz(durum: SyncState): Promise<void>;
  /** Signs out; fails only when this device's store cannot be written. */
  cikis(): Promise<void>;
  /** Deletes the account; a failure changes nothing. */
  hesabiSil(): Promise<void>;
}

/** The three parts together, as tests of screens set them. */
export interface SyncContextValue extends SyncSnapshot, Rights, SyncActions {}

export const SyncStateContext = createContext<SyncSnapshot | null>(null);
export const SyncRightsContext = createContext<Rights | null>(null);
export const SyncActionsContext = createContext<SyncActions | null>(null);

export function useSyncState(): SyncSnapshot {
  return useProvided(SyncStateContext, 'useSyncState', 'EsitlemeSaglayici');
}

export function useSyncRights(): Rights {
  return useProvided(SyncRightsContext, 'useSyncRights', 'EsitlemeSaglayici');
}

export function useSyncActions(): SyncActions {
  return useProvided(SyncActionsContext, 'useSyncActions', 'EsitlemeSaglayici');
}

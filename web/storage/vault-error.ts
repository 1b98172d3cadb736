// Every failure of a vault command reaches the page as a VaultError: one of the
// vault's codes (or "unknown") with the page's own Turkish text for it. The
// host's message is never shown.

import { isMac } from './platform';
import type { VaultErrorCode } from './vault-error-texts';
import { vaultErrorTexts } from './vault-error-texts';

const texts = vaultErrorTexts(isMac);

function isKnownCode(code: string): code is VaultErrorCode {
  return Object.hasOwn(texts, code);
}

const recoveryKeyCodes: ReadonlySet<VaultErrorCode> = new Set(['device_key_failed', 'backup_needs_recovery_key']);
const backupRestoreCodes: ReadonlySet<VaultErrorCode> = new Set([
  'keys_corrupt',
  'keys_missing',
  'db_missing',
  'db_key_wrong',
  'db_damaged',
]);

export class VaultError extends Error {
  override readonly name = 'VaultError';
  readonly code: VaultErrorCode;

  constructor(code: VaultErrorCode) {
    super(texts[code]);
    this.code = code;
  }

  /** The vault can still be opened with the recovery key. */
  get needsRecoveryKey(): boolean {
    return recoveryKeyCodes.has(this.code);
  }

  /** The vault's files cannot be used: only a backup brings the data back. */
  get needsBackupRestore(): boolean {
    return backupRestoreCodes.has(this.code);
  }
}

export function toVaultError(failure: unknown): VaultError {
  if (failure instanceof VaultError) return failure;
  if (typeof failure === 'object' && failure !== null && 'code' in failure) {
    const code = String((failure as { code: unknown }).code);
    if (isKnownCode(code)) return new VaultError(code);
  }
  return new VaultError('unknown');
}

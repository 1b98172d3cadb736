import { toVaultError } from '../../storage/vault-error';

export const RECOVERY_KEY_HIDDEN_TEXT = 'Kurtarma anahtarı daha önce saklanmış; güvenlik için bir daha gösterilmiyor.';

/**
 * Why the recovery key could not be shown. Only the vault's own answer that the
 * key was confirmed earlier may say so: a locked vault or a read failure must
 * not tell a user whose key was never written down that it was.
 */
export function recoveryRevealFailureText(failure: unknown): string {
  const error = toVaultError(failure);
  return error.code === 'recovery_key_hidden' ? RECOVERY_KEY_HIDDEN_TEXT : error.message;
}

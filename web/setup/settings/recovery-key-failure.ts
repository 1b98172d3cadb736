import { VaultError } from '../../storage/vault-error';
import { failureText } from '../../text/failure-text';

export const KEY_HIDDEN_TEXT =
  'Kurtarma anahtarı daha önce saklandığı için artık gösterilmiyor. Yenisini üretmek yedekleri etkiler; ileride buradan yapılacak.';

/**
 * Why the recovery key cannot be shown. Only the vault's answer that the key
 * was confirmed as saved means it is gone from this device; a locked vault or
 * a read failure says so in its own words, or the user would think the key
 * had been saved when it never was.
 */
export function revealFailureText(failure: unknown): string {
  return failure instanceof VaultError && failure.code === 'recovery_key_hidden' ? KEY_HIDDEN_TEXT : failureText(failure);
}

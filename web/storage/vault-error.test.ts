import { describe, expect, it } from 'vitest';
import { toVaultError, VaultError } from './vault-error';

describe('toVaultError', () => {
  it.each<[string, unknown, string, string]>([
    ['a host error object takes its code and the page text', { code: 'in_use', message: 'host text' }, 'in_use', 'Pelko başka bir pencerede açık. O pencereyi kullanın ya da kapatıp yeniden deneyin.'],
    ['an unknown code', { code: 'yeni_kod', message: 'x' }, 'unknown', 'Beklenmeyen bir hata oluştu.'],
    ['a code that names an object member', { code: 'toString' }, 'unknown', 'Beklenmeyen bir hata oluştu.'],
    ['a framework refusal text', 'Command vault_x not found', 'unknown', 'Beklenmeyen bir hata oluştu.'],
    ['nothing at all', undefined, 'unknown', 'Beklenmeyen bir hata oluştu.'],
    ['a plain error', new Error('boom'), 'unknown', 'Beklenmeyen bir hata oluştu.'],
  ])('%s', (_name, failure, code, message) => {
    const error = toVaultError(failure);
    expect(error).toBeInstanceOf(VaultError);
    expect([error.name, error.code, error.message]).toEqual(['VaultError', code, message]);
  });

  it('passes a VaultError through unchanged', () => {
    const error = new VaultError('io');
    expect(toVaultError(error)).toBe(error);
  });

  it('tells which failures need the recovery key and which a backup', () => {
    const flags = (code: ConstructorParameters<typeof VaultError>[0]) => {
      const e = new VaultError(code);
      return [e.needsRecoveryKey, e.needsBackupRestore];
    };
    expect(flags('device_key_failed')).toEqual([true, false]);
    expect(flags('backup_needs_recovery_key')).toEqual([true, false]);
    for (const code of ['keys_corrupt', 'keys_missing', 'db_missing', 'db_key_wrong', 'db_damaged'] as const) {
      expect(flags(code), code).toEqual([false, true]);
    }
    expect(flags('in_use')).toEqual([false, false]);
    expect(flags('disk_full')).toEqual([false, false]);
  });
});

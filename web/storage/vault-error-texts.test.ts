import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { vaultErrorCodes, vaultErrorTexts } from './vault-error-texts';

// The same fixture the host's tests read: the two copies of the texts cannot drift.
const rows: { code: number; name: string; message: string }[] = JSON.parse(
  readFileSync(new URL('../../fixtures/vault-errors.json', import.meta.url), 'utf8'),
);

describe('vault error texts', () => {
  it('lists the codes in the host order', () => {
    expect(vaultErrorCodes).toEqual(rows.map((r) => r.name));
  });

  it('matches the host message of every code', () => {
    const texts = vaultErrorTexts(false);
    for (const row of rows) expect(texts[row.name as keyof typeof texts], row.name).toBe(row.message);
  });

  it('names the Mac key store on a Mac and keeps the unknown text', () => {
    const mac = vaultErrorTexts(true);
    expect(mac.device_key_failed).toBe(
      "Bu Mac'in Anahtar Zinciri anahtarı açamadı. Kurtarma anahtarıyla açabilirsiniz.",
    );
    expect(mac.unknown).toBe('Beklenmeyen bir hata oluştu.');
  });
});

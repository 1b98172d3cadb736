import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { failureText } from './failure-text';

// The host's tests read the same file: each refusal as the host writes it.
const refusals: { kind: string; host: string; page: string }[] = JSON.parse(
  readFileSync(new URL('../../fixtures/host-refusals.json', import.meta.url), 'utf8'),
);

describe('failure texts', () => {
  it.each(refusals.map((row) => [row.kind, row.host, row.page]))('shows the host refusal %s in Turkish', (_, host, page) => {
    expect(failureText(host)).toBe(page);
  });

  it.each([
    ['an error of the page', new Error('güncelleme bilgisi okunamadı.'), 'güncelleme bilgisi okunamadı.'],
    ['a Turkish text of the host', 'güncelleme sunucusuna bağlanılamadı.', 'güncelleme sunucusuna bağlanılamadı.'],
    // Only the channel's whole refusal is replaced, never a text that merely contains its words.
    ['a name that contains the words', 'Command x not found in the list', 'Command x not found in the list'],
  ])('keeps %s as it is', (_, failure, text) => {
    expect(failureText(failure)).toBe(text);
  });
});

import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { decodeImportFile } from './decode-file';

const fixture = (name: string): Uint8Array => new Uint8Array(readFileSync(new URL(`./fixtures/${name}`, import.meta.url)));
const TEXT = 'Tür;Banka;Kart adı;Son ödeme;Kişi;Borç\r\nKredi kartı;İş Bankası;Maximum;21;Şükrü Işık;12.450\r\n';

describe('decodeImportFile', () => {
  it.each(['headers-windows-1254.csv', 'headers-utf8-bom.csv', 'headers-utf16le-bom.txt'])(
    '%s reads like plain UTF-8, without a stray first character',
    (name) => expect(decodeImportFile(fixture(name))).toBe(TEXT),
  );

  it('reads UTF-16 with a big-endian byte-order mark', () => {
    const bytes = [0xfe, 0xff, ...[...'Tür;Kişi'].flatMap((ch) => [ch.charCodeAt(0) >> 8, ch.charCodeAt(0) & 0xff])];
    expect(decodeImportFile(new Uint8Array(bytes).buffer)).toBe('Tür;Kişi');
  });

  it('takes any malformed UTF-8 as the Turkish code page', () => {
    // Valid UTF-8 for "ş" followed by a lone 0xFD ("ı" in windows-1254): the whole file is the code page.
    expect(decodeImportFile(new Uint8Array([0xc5, 0x9f, 0x3b, 0xfd]))).toBe('Å\u0178;ı');
  });
});

import { describe, expect, it } from 'vitest';
import { cutText, errorReportRow, maskReportText, reportedError } from './error-report-row';

describe('maskReportText', () => {
  it.each<[string, string | null | undefined, string | null]>([
    [
      'an address, a home folder and an amount',
      'ayse.kaya@example.com.tr için C:\\Users\\Ayşe Kaya\\AppData\\tesmaron.db okunamadı: 12.450,30 TL, 12 adet',
      '<e-posta> için C:\\Users\\<kullanıcı>\\AppData\\tesmaron.db okunamadı: # TL, 12 adet',
    ],
    [
      'a Linux home folder in a stack line',
      'at open (file:///home/ayse/.local/share/x.js:1:15)',
      'at open (file:///home/<kullanıcı>/.local/share/x.js:1:15)',
    ],
    ['a home folder in any case, its name up to the end', 'ENOENT /HOME/ali veli', 'ENOENT /HOME/<kullanıcı>'],
    ['a folder only named like one', 'Users/ali and /homes/ali stay', 'Users/ali and /homes/ali stay'],
    ['an at sign without a domain', 'ali@localhost', 'ali@localhost'],
    ['numbers of three or more characters', 'v1.2 kart 4543 9600 ay 12', 'v# kart # # ay 12'],
    ['no text', '', null],
    ['nothing', undefined, null],
  ])('%s', (_, text, masked) => {
    expect(maskReportText(text, 500)).toBe(masked);
  });

  it.each<[string, string, string]>([
    ['a text of the limit stays whole', 'x'.repeat(500), 'x'.repeat(500)],
    ['a longer one keeps 499 characters and a mark', 'x'.repeat(600), 'x'.repeat(499) + '…'],
    ['the cut never splits a character in two', 'x'.repeat(498) + '😀'.repeat(5), 'x'.repeat(498) + '…'],
  ])('%s', (_, text, sent) => {
    expect(maskReportText(text, 500)).toBe(sent);
  });
});

describe('cutText', () => {
  it.each([
    ['a'.repeat(20), 'a'.repeat(20)],
    ['a'.repeat(21), 'a'.repeat(20)],
  ])('a platform text of %#', (text, sent) => {
    expect(cutText(text, 20)).toBe(sent);
  });
});

describe('errorReportRow', () => {
  const source = { platform: 'linux', surum: '1.2.3' };

  it.each<[string, unknown, { tur: string; mesaj: string | null; yigin: string | null }]>([
    ['an error as it is', new RangeError('tutar 1234 fazla'), { tur: 'RangeError', mesaj: 'tutar # fazla', yigin: 'stack' }],
    ['a text as the message', 'bağlantı koptu', { tur: 'Error', mesaj: 'bağlantı koptu', yigin: null }],
    ['anything else as an unknown failure', { code: 26 }, { tur: 'Error', mesaj: 'bilinmeyen hata', yigin: null }],
  ])('reports %s', (_, thrown, expected) => {
    if (thrown instanceof Error) thrown.stack = 'stack';
    const row = errorReportRow(reportedError(thrown), 'ekran', source);
    expect(row).toEqual({ platform: 'linux', surum: '1.2.3', yer: 'ekran', ...expected });
  });

  it('names a nameless error "Error" and cuts the version and place', () => {
    const error = new Error('x');
    error.name = '';
    const row = errorReportRow(reportedError(error), 'y'.repeat(130), { platform: 'linux', surum: '1.2.3-' + 'b'.repeat(20) });
    expect(row.tur).toBe('Error');
    expect(row.surum).toHaveLength(20);
    expect(row.yer).toBe('y'.repeat(120));
    expect(errorReportRow(reportedError(error), null, source).yer).toBeNull();
  });
});

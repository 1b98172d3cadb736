// One error report as the backend stores it, with personal data masked out
// and every field within its length. Lengths count UTF-16 code units.

export interface ErrorReportRow {
  platform: string;
  surum: string;
  tur: string;
  mesaj: string | null;
  yigin: string | null;
  yer: string | null;
}

const LIMITS = { platform: 20, surum: 20, tur: 120, mesaj: 500, yigin: 4000, yer: 120 } as const;

const EMAIL = /[^\s@]+@[^\s@]+\.[^\s@]+/g;
// The folder after a "Users" or "home" folder is named after a person; the
// name runs to the next separator, blanks included ("C:\Users\Ayşe Kaya\…").
const HOME_FOLDER = /([/\\](?:users|home)[/\\])[^/\\]+/gi;
// Amounts, card and account numbers, dates and the like; two-digit numbers stay.
const LONG_NUMBER = /\d[\d.,]{2,}/g;

// A cut never ends between the two halves of a character outside the basic
// plane: a lone half is not valid text, and the backend would refuse the row.
function keepWhole(text: string, length: number): string {
  const end = text.charCodeAt(length - 1);
  return text.slice(0, end >= 0xd800 && end <= 0xdbff ? length - 1 : length);
}

/** The first `limit` characters. */
export function cutText(text: string, limit: number): string {
  return text.length <= limit ? text : keepWhole(text, limit);
}

/** Masked, and shortened to `limit` with a trailing "…" when longer; null for no text. */
export function maskReportText(text: string | null | undefined, limit: number): string | null {
  if (!text) return null;
  const masked = text
    .replace(EMAIL, '<e-posta>')
    .replace(HOME_FOLDER, '$1<kullanıcı>')
    .replace(LONG_NUMBER, '#');
  return masked.length <= limit ? masked : keepWhole(masked, limit - 1) + '…';
}

export interface ReportedError {
  name: string;
  message: string;
  stack: string | null;
}

/** What a report says of any thrown value: an error as it is, a text as the
 *  message, anything else as "bilinmeyen hata". */
export function reportedError(thrown: unknown): ReportedError {
  if (thrown instanceof Error) {
    return { name: thrown.name, message: thrown.message, stack: typeof thrown.stack === 'string' ? thrown.stack : null };
  }
  return { name: 'Error', message: typeof thrown === 'string' ? thrown : 'bilinmeyen hata', stack: null };
}

export function errorReportRow(
  error: ReportedError,
  place: string | null,
  source: { platform: string; surum: string },
): ErrorReportRow {
  return {
    platform: cutText(source.platform, LIMITS.platform),
    surum: cutText(source.surum, LIMITS.surum),
    tur: cutText(error.name || 'Error', LIMITS.tur),
    mesaj: maskReportText(error.message, LIMITS.mesaj),
    yigin: maskReportText(error.stack, LIMITS.yigin),
    yer: place === null ? null : cutText(place, LIMITS.yer),
  };
}

// Every failure of a call to the hosted backend, with the Turkish text the
// page shows for it.

export const networkText = 'Sunucuya ulaşılamadı; internet bağlantını kontrol et.';
export const signInFirstText = 'Önce giriş yap.';
export const sessionEndedText = 'Oturumun süresi doldu; yeniden giriş yap.';

export class SunucuHatasi extends Error {
  override readonly name = 'SunucuHatasi';

  /**
   * `durum`: the answer's status, 0 when no answer came. `kod`: the backend's
   * own error code, else the status as text; "ag", "oturum_yok" and
   * "oturum_bitti" are the client's own.
   */
  constructor(
    readonly durum: number,
    readonly kod: string,
    message: string,
  ) {
    super(message);
  }
}

export const noAnswer = (): SunucuHatasi => new SunucuHatasi(0, 'ag', networkText);
export const notSignedIn = (): SunucuHatasi => new SunucuHatasi(401, 'oturum_yok', signInFirstText);

function field(body: unknown, name: string): unknown {
  return typeof body === 'object' && body !== null && !Array.isArray(body) ? (body as Record<string, unknown>)[name] : undefined;
}

function textOf(value: unknown): string {
  if (value === undefined || value === null) return '';
  return typeof value === 'object' ? JSON.stringify(value) : String(value);
}

/** The backend's own message of an error answer, empty when it gives none. */
function messageOf(body: unknown): string {
  for (const name of ['msg', 'message', 'error_description', 'error']) {
    const value = field(body, name);
    if (value !== undefined && value !== null) return textOf(value);
  }
  return '';
}

export function backendErrorText(status: number, body: unknown): string {
  const message = messageOf(body);
  if (status === 429 || /rate limit/i.test(message)) return 'Çok sık denendi; biraz bekleyip yeniden dene.';
  if (/otp/i.test(message) || /token.*(expired|invalid)/is.test(message)) return 'Kod yanlış ya da süresi dolmuş.';
  if (status === 401 || status === 403) return 'Bu işlem için yetkin yok.';
  if (status === 0) return networkText;
  return message !== '' ? message : `Sunucu hatası (${status})`;
}

/** The failure of an answer whose status is outside 200-299. */
export function answerFailure(status: number, body: unknown): SunucuHatasi {
  const code = field(body, 'code');
  const kod = code === undefined || code === null ? String(status) : textOf(code);
  return new SunucuHatasi(status, kod, backendErrorText(status, body));
}

/** A success answer that is not what the call reads (a proxy's page, a changed service). */
export const unreadableAnswer = (status = 200): SunucuHatasi =>
  new SunucuHatasi(status, 'yanit', 'Sunucunun yanıtı anlaşılamadı.');

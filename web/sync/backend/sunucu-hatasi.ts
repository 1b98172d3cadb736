// Every failure of a call to the hosted backend, with the Turkish text the
// page shows for it.

export const networkText = 'Sunucuya ulaşılamadı; internet bağlantını kontrol et.';
export const tooOftenText = 'Çok sık denendi; biraz bekleyip yeniden dene.';
export const tooLargeText = 'Gönderilen istek sunucunun kabul ettiğinden büyük.';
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

/** How long to wait, in words: "45 saniye", "3 dakika", "5 saat 34 dakika" (minutes rounded up). */
export function waitText(seconds: number): string {
  const s = Math.max(1, Math.ceil(seconds));
  if (s < 60) return `${s} saniye`;
  const minutes = Math.ceil(s / 60);
  if (minutes < 60) return `${minutes} dakika`;
  const rest = minutes % 60;
  return `${Math.floor(minutes / 60)} saat${rest > 0 ? ` ${rest} dakika` : ''}`;
}

/** The seconds a Retry-After header says to wait; none for a date or anything else. */
export function retryAfterSeconds(header: string | null): number | undefined {
  if (header === null || !/^\s*\d{1,9}\s*$/.test(header)) return undefined;
  const seconds = Number(header);
  return seconds > 0 ? seconds : undefined;
}

/**
 * The text of a failed answer. Beyond the backend's own words: how long to
 * wait when it says (Retry-After), and a busy or unreachable server (502,
 * 503, 504) or a request too large (413, 414, 431) told as such, whoever
 * answered (the backend, or nginx in front of it).
 */
export function backendErrorText(status: number, body: unknown, retryAfterS?: number): string {
  const message = messageOf(body);
  const when = retryAfterS === undefined ? 'biraz sonra' : `${waitText(retryAfterS)} sonra`;
  if (status === 429 || /rate limit/i.test(message)) {
    return retryAfterS === undefined ? tooOftenText : `Çok sık denendi; ${when} yeniden dene.`;
  }
  if (/otp/i.test(message) || /token.*(expired|invalid)/is.test(message)) return 'Kod yanlış ya da süresi dolmuş.';
  if (status === 401 || status === 403) return 'Bu işlem için yetkin yok.';
  if (status === 0) return networkText;
  if (status === 502 || status === 503 || status === 504) return `Sunucu şu an yanıt veremiyor; ${when} yeniden dene.`;
  if (status === 413 || status === 414 || status === 431) return tooLargeText;
  return message !== '' ? message : `Sunucu hatası (${status})`;
}

/** The failure of an answer whose status is outside 200-299. */
export function answerFailure(status: number, body: unknown, retryAfterS?: number): SunucuHatasi {
  const code = field(body, 'code');
  const kod = code === undefined || code === null ? String(status) : textOf(code);
  return new SunucuHatasi(status, kod, backendErrorText(status, body, retryAfterS));
}

/** A success answer that is not what the call reads (a proxy's page, a changed service). */
export const unreadableAnswer = (status = 200): SunucuHatasi =>
  new SunucuHatasi(status, 'yanit', 'Sunucunun yanıtı anlaşılamadı.');

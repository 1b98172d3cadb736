// Sign-in by a one-time code from the mail, or by the sign-in link pasted
// whole. One form: Enter sends the code first, then signs in.

import { useEffect, useRef, useState } from 'preact/hooks';
import { useSyncActions } from '../../sync/sync-context';
import { usePanelCall } from './use-call';
import { PanelError } from './panel-error';

// An address under a name reserved for examples: it can never reach anyone.
export const EMAIL_PLACEHOLDER = 'ayse@firma.example';

export interface LoginPanelProps {
  /** Called with the recovery code when the sign-in created the account's identity. */
  onKurtarma(kod: string): void;
  /** Told when a sign-in starts and ends, so that the sheet keeps this panel meanwhile. */
  onSuruyor?(running: boolean): void;
}

export const canSendCode = (eposta: string) => eposta.includes('@');

/** Six characters of code, or a pasted link, which carries "token=". */
export const canSignIn = (girdi: string) => girdi.trim().length >= 6 || girdi.includes('token=');

export function LoginPanel({ onKurtarma, onSuruyor }: LoginPanelProps) {
  const { kodGonder, girisYap } = useSyncActions();
  const [eposta, setEposta] = useState('');
  const [kod, setKod] = useState('');
  const [sent, setSent] = useState(false);
  const call = usePanelCall();
  const codeField = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (sent) codeField.current?.focus();
  }, [sent]);

  const sendCode = () =>
    call.run(async () => {
      await kodGonder(eposta);
      setSent(true);
    });

  const signIn = () => {
    onSuruyor?.(true);
    return call
      .run(async () => {
        const answer = await girisYap(eposta, kod);
        if ('kurtarmaKodu' in answer) onKurtarma(answer.kurtarmaKodu);
      })
      .finally(() => onSuruyor?.(false));
  };

  const changeEmail = () => {
    setSent(false);
    setKod('');
    call.setHata(null);
  };

  const onSubmit = (e: Event) => {
    e.preventDefault();
    if (call.busy) return;
    if (!sent) {
      if (canSendCode(eposta)) void sendCode();
    } else if (canSignIn(kod)) {
      void signIn();
    }
  };

  return (
    <section class="py-bolum">
      <p class="py-aciklama">
        Verini başka cihazlarla eşitlemek ve muhasebecin ya da ortağınla paylaşmak için giriş yap. Şifre yok; e-postana gelen
        kodu yazarsın. Verin sunucuda şifreli durur; sunucu ve biz okuyamayız.
      </p>
      <form class="py-form" onSubmit={onSubmit} noValidate>
        <label class="py-alan">
          <span>E-posta</span>
          <input
            type="email"
            autocomplete="email"
            placeholder={EMAIL_PLACEHOLDER}
            value={eposta}
            disabled={sent}
            onInput={(e) => setEposta(e.currentTarget.value)}
          />
        </label>
        {sent && (
          <div class="py-alan">
            <label>
              <span>E-postana gelen kod ya da giriş bağlantısı</span>
              <input
                ref={codeField}
                type="text"
                autocomplete="one-time-code"
                spellcheck={false}
                placeholder="123456 ya da bağlantıyı yapıştır"
                value={kod}
                onInput={(e) => setKod(e.currentTarget.value)}
              />
            </label>
            <p class="py-not">
              E-postada kod yerine "Sign in" bağlantısı varsa bağlantıya sağ tıkla, "Bağlantı adresini kopyala" de ve buraya
              yapıştır.
            </p>
          </div>
        )}
        <PanelError hata={call.hata} />
        <div class="py-dugmeler">
          {sent ? (
            <>
              <button type="button" class="btn-plain" disabled={call.busy} onClick={changeEmail}>
                E-postayı değiştir
              </button>
              <button type="submit" class="btn-primary" disabled={call.busy || !canSignIn(kod)}>
                Giriş yap
              </button>
            </>
          ) : (
            <button type="submit" class="btn-primary" disabled={call.busy || !canSendCode(eposta)}>
              Kod gönder
            </button>
          )}
        </div>
      </form>
    </section>
  );
}

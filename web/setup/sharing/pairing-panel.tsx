// Pairing a phone: shows a QR code that carries a pairing code for three
// minutes and polls the pairing row every 2 seconds until the other side has
// taken this computer's identity (giving) or left its own (receiving).
//
// The row must not outlive the panel: it is deleted when the panel is left or
// a new code replaces it, and a code whose creation finishes after that is
// deleted as soon as it arrives. Each start raises a generation number, and
// an answer for an older generation changes nothing on screen. One poll at a
// time: a tick that finds a poll still running is skipped, whatever code that
// poll was for.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { BackendClient } from '../../sync/backend/backend-client';
import type { AccountIdentity } from '../../sync/crypto/identity';
import { pairingQrText, pairingSeconds, type PairingCode } from '../../sync/pairing/pairing-code';
import { deletePairing, pollPairing, startPairing } from '../../sync/pairing/pairing-rows';
import { identityNeededText } from '../../sync/sync-state';
import { QrCode } from '../../ui/qr-code';
import './pairing.css';

export interface PairingPanelProps {
  /** True: this computer hands the account's key to the phone; false: it receives the phone's. */
  veren: boolean;
  /** Called with the identity that arrived (receiving only); awaited before the panel reports success. */
  onAlindi?: (kimlik: AccountIdentity) => void | Promise<void>;
  /** The user leaves the panel. */
  onBitti: () => void;
  /** The signed-in backend client. */
  ist: BackendClient;
  /** The identity this computer holds; it is what a giving panel hands over. */
  kimlik: AccountIdentity | null;
  /** The signed-in address, named in the first step. */
  eposta: string;
}

type Phase = 'hazirlaniyor' | 'gecerli' | 'doldu' | 'hata' | 'bitti';

export const POLL_INTERVAL_MS = 2000;

/** "m:ss": 180 → "3:00", 2 → "0:02". */
export function remainingText(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure));

interface Run {
  generation: number;
  /** The row to delete on leaving; null once the other side has used it. */
  pairingId: string | null;
  polling: boolean;
  timer: ReturnType<typeof setInterval> | undefined;
}

export function PairingPanel(props: PairingPanelProps) {
  const { veren, onBitti, eposta } = props;
  const [code, setCode] = useState<PairingCode | null>(null);
  const [phase, setPhase] = useState<Phase>('hazirlaniyor');
  const [kalan, setKalan] = useState(pairingSeconds);
  const [hata, setHata] = useState<string | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const run = useRef<Run>({ generation: 0, pairingId: null, polling: false, timer: undefined }).current;
  const done = useRef<HTMLButtonElement>(null);

  function stopTimer() {
    clearInterval(run.timer);
    run.timer = undefined;
  }

  function dropRow() {
    const id = run.pairingId;
    run.pairingId = null;
    if (id !== null) deletePairing(latest.current.ist, id).catch(() => {});
  }

  function fail(generation: number, failure: unknown) {
    if (generation !== run.generation) return;
    stopTimer();
    setHata(messageOf(failure));
    setPhase('hata');
  }

  async function tick(generation: number, shown: PairingCode, shownAt: number) {
    const left = pairingSeconds - Math.floor((Date.now() - shownAt) / 1000);
    setKalan(left);
    if (left <= 0) {
      stopTimer();
      setPhase('doldu');
      return;
    }
    if (run.polling) return;
    run.polling = true;
    let answer;
    try {
      answer = await pollPairing(latest.current.ist, shown, latest.current.veren);
    } catch (failure) {
      fail(generation, failure);
      return;
    } finally {
      run.polling = false;
    }
    if (generation !== run.generation || answer.durum === 'bekliyor') return;
    stopTimer();
    run.pairingId = null;
    if (answer.durum === 'alindi') {
      try {
        await latest.current.onAlindi?.(answer.kimlik);
      } catch (failure) {
        fail(generation, failure);
        return;
      }
    }
    if (generation === run.generation) setPhase('bitti');
  }

  async function start() {
    const generation = ++run.generation;
    stopTimer();
    dropRow();
    setCode(null);
    setHata(null);
    setKalan(pairingSeconds);
    setPhase('hazirlaniyor');
    const { ist, kimlik } = latest.current;
    let created: PairingCode;
    try {
      if (latest.current.veren && kimlik === null) throw new Error(identityNeededText);
      created = await startPairing(ist, latest.current.veren ? kimlik : null);
    } catch (failure) {
      fail(generation, failure);
      return;
    }
    if (generation !== run.generation) {
      deletePairing(ist, created.id).catch(() => {});
      return;
    }
    run.pairingId = created.id;
    const shownAt = Date.now();
    setCode(created);
    setPhase('gecerli');
    run.timer = setInterval(() => void tick(generation, created, shownAt), POLL_INTERVAL_MS);
  }

  useEffect(() => {
    void start();
    return () => {
      run.generation++;
      stopTimer();
      dropRow();
    };
  }, []);

  useEffect(() => {
    if (phase === 'bitti') done.current?.focus();
  }, [phase]);

  if (phase === 'bitti') {
    return (
      <section class="py-bolum">
        <h3>{veren ? 'Telefon bağlandı' : 'Bu bilgisayar bağlandı'}</h3>
        <p class="py-aciklama">
          {veren ? 'Telefonda eşitleme başlıyor; birkaç saniye içinde aynı veriyi görürsün.' : 'Şifreli verin bu bilgisayarda açıldı.'}
        </p>
        <div class="py-dugmeler">
          <button type="button" class="btn-primary" ref={done} onClick={onBitti}>
            Tamam
          </button>
        </div>
      </section>
    );
  }

  const valid = phase === 'gecerli' && code !== null;
  const placeholder = phase === 'doldu' ? 'Süresi doldu' : phase === 'hazirlaniyor' ? 'Hazırlanıyor…' : '';
  return (
    <section class="py-bolum py-karekod-bolum">
      <h3>{veren ? 'Telefonu bağla' : 'Telefondan bağla'}</h3>
      <ol class="py-adimlar">
        <li>Telefonda Pelko'yu aç, aynı e-postayla ({eposta}) giriş yap.</li>
        <li>
          {veren ? (
            <>
              Ayarlar › Eşitleme'de <b>Karekodu okut</b>'a dokun.
            </>
          ) : (
            <>
              Ayarlar → Eşitleme'de <b>Bilgisayarı bağla</b>'ya dokun.
            </>
          )}
        </li>
        <li>Telefonu bu karekoda tut.</li>
      </ol>
      <div class="py-karekod-alan">
        {valid ? <QrCode metin={pairingQrText(code)} /> : <div class="py-karekod py-karekod-bos">{placeholder}</div>}
      </div>
      {valid && (
        <p class="py-not">
          {`Karekod ${remainingText(kalan)} dakika geçerli ve yalnız bir kez kullanılır. Kimseyle paylaşma: hesabının anahtarını taşır.`}
        </p>
      )}
      {hata !== null && (
        <p class="py-hata" role="alert">
          {hata}
        </p>
      )}
      <div class="py-dugmeler">
        <button type="button" class="btn-plain" onClick={onBitti}>
          Vazgeç
        </button>
        {(phase === 'doldu' || phase === 'hata') && (
          <button type="button" class="btn-primary" onClick={() => void start()}>
            Yeni karekod
          </button>
        )}
      </div>
    </section>
  );
}

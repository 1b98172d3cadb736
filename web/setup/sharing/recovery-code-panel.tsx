// The account's recovery code, shown once, right after the sign-in that made
// the account's identity.

import { useEffect, useRef } from 'preact/hooks';

export interface RecoveryCodePanelProps {
  kod: string;
  onTamam(): void;
}

export function RecoveryCodePanel({ kod, onTamam }: RecoveryCodePanelProps) {
  const done = useRef<HTMLButtonElement>(null);
  useEffect(() => done.current?.focus(), []);
  return (
    <section class="py-bolum">
      <h3>Hesap kurtarma kodun</h3>
      <p class="py-aciklama">
        Başka bir bilgisayarda ya da telefonda giriş yaptığında şifreli verini bu kodla açarsın. Bir kâğıda ya da parola
        yöneticine yaz; bir daha gösterilmez. Kaybedersen eşitlenmiş veriyi yeni cihazda açamazsın (bu bilgisayardaki veri
        etkilenmez).
      </p>
      <code class="py-kod">{kod}</code>
      <div class="py-dugmeler">
        <button type="button" class="btn-primary" ref={done} onClick={onTamam}>
          Kaydettim
        </button>
      </div>
    </section>
  );
}

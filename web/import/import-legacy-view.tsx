// The sheet once the older edition's export is loaded.

import { legacyOwnerList, legacyTransactionCount, type LegacyExport } from './legacy-export';

export function LegacyView({ exp, busy, onImport }: { exp: LegacyExport; busy: boolean; onImport(): void }) {
  const transactions = legacyTransactionCount(exp);
  return (
    <div class="ak-sec">
      <p>
        Eski uygulamanın verisi: <b>{exp.cards.length}</b> kart, <b>{legacyOwnerList(exp).length}</b> profil
        {transactions > 0 && (
          <>
            , <b>{transactions}</b> hareket (aktarılmaz)
          </>
        )}
        .
      </p>
      <p class="ak-not">
        Kartlar profilleriyle, ek kartlar ana kartlarıyla, güncel borç bugünkü tarihle eklenir. Yeniden aktarırsan yeni kartlar eklenir, var
        olan kartların güncel borcu yenilenir.
      </p>
      <button type="button" class="btn-primary" disabled={busy} onClick={onImport}>
        Aktar
      </button>
    </div>
  );
}

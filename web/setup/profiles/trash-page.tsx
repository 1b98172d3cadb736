// "Çöp kutusu": what was deleted in the last 30 days, each entry with the
// items that went with it; restore, purge one, or empty the whole trash,
// the last two after a confirmation in place.

import { useState } from 'preact/hooks';
import { emptyTrash, purgeItem, restoreFromTrash, trashDays, trashList, type TrashRow } from '../../state/trash';
import { useAppActions, useAppState } from '../../state/app-context';
import { useDrawnInSteps } from '../../ui/drawn-in-steps';
import { RowText, SettingsIcon, SettingsSubpage } from '../settings/settings-frame';
import type { SubpageProps } from './archive-page';

/** "Taksit · 1 bağlı kayıtla · 3 gün sonra kalıcı silinir" */
export function trashEntryText(row: Pick<TrashRow, 'tur' | 'bagli' | 'kalanGun'>): string {
  const along = row.bagli > 0 ? ` · ${row.bagli} bağlı kayıtla` : '';
  const when = row.kalanGun > 0 ? `${row.kalanGun} gün sonra kalıcı silinir` : 'bugün kalıcı silinir';
  return `${row.tur}${along} · ${when}`;
}

/** The open confirmation: none, one entry's (its id), or the one that empties the trash. */
type Confirmation = { tur: 'kayit'; ref: string } | { tur: 'hepsi' } | null;

export function TrashPage({ onGeri, onClose }: SubpageProps) {
  const { ham, ctx } = useAppState();
  const { update } = useAppActions();
  const [confirm, setConfirm] = useState<Confirmation>(null);
  const rows = trashList(ham, ctx.today);
  // A deleted import can fill the trash with thousands of entries: they are drawn in steps.
  const steps = useDrawnInSteps(rows.length, 'div');

  const purge = async (ref: string) => {
    await update((state) => purgeItem(state, ref));
    setConfirm(null);
  };
  const empty = async () => {
    await update(emptyTrash);
    setConfirm(null);
  };

  return (
    <SettingsSubpage baslik="Çöp kutusu" onGeri={onGeri} onClose={onClose}>
      <p class="ayr-dip ust">
        Silinen kayıtlar burada {trashDays} gün bekler, sonra kendiliğinden kalıcı silinir. Geri alınca bağlı kayıtlarıyla
        birlikte döner.
      </p>
      <div class="ayr-kutu" onFocusIn={steps.onFocusIn}>
        {rows.length === 0 && (
          <div class="ayr-satir">
            <SettingsIcon ad="trash" renk="#E5484D" />
            <RowText baslik="Çöp kutusu boş" />
          </div>
        )}
        {rows.slice(0, steps.shown).map((row) => (
          <div key={row.ref} class="ayr-satir" data-step-row>
            <SettingsIcon ad="trash" renk="#E5484D" />
            <RowText baslik={row.ad} alt={trashEntryText(row)} />
            <span class="ayr-cop">
              {confirm?.tur === 'kayit' && confirm.ref === row.ref ? (
                <>
                  <button type="button" class="ayr-bag" onClick={() => setConfirm(null)}>
                    Vazgeç
                  </button>
                  <button type="button" class="ay-delete" onClick={() => void purge(row.ref)}>
                    Kalıcı sil
                  </button>
                </>
              ) : (
                <>
                  <button
                    type="button"
                    class="ayr-bag"
                    onClick={() => void update((state) => restoreFromTrash(state, row.ref, ctx.today))}
                  >
                    Geri al
                  </button>
                  <button type="button" class="ayr-bag ayr-sil" onClick={() => setConfirm({ tur: 'kayit', ref: row.ref })}>
                    Sil
                  </button>
                </>
              )}
            </span>
          </div>
        ))}
        {steps.tail}
      </div>
      {rows.length > 1 &&
        (confirm?.tur === 'hepsi' ? (
          <div class="ayr-sil-onay">
            <p>Çöpteki {rows.length} kayıt kalıcı silinsin mi? Bu geri alınamaz.</p>
            <div class="ayr-cop">
              <button type="button" class="btn-plain" onClick={() => setConfirm(null)}>
                Vazgeç
              </button>
              <button type="button" class="ay-delete" onClick={() => void empty()}>
                Çöpü boşalt
              </button>
            </div>
          </div>
        ) : (
          <button type="button" class="ay-delete ayr-bosalt" onClick={() => setConfirm({ tur: 'hepsi' })}>
            Çöpü boşalt
          </button>
        ))}
    </SettingsSubpage>
  );
}

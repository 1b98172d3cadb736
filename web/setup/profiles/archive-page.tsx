// "Arşiv": the archived records, each openable in the detail drawer (which
// comes back here when it closes) and returned to the lists in one press.

import { archiveList } from '../../state/settings-lists';
import { setArchived } from '../../state/mutations';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { shortDateText } from '../../text/display-texts';
import { RowText, SettingsIcon, SettingsSubpage } from '../settings/settings-frame';

export interface SubpageProps {
  onGeri: () => void;
  onClose: () => void;
}

export function ArchivePage({ onGeri, onClose }: SubpageProps) {
  const { ham, ctx } = useAppState();
  const { open } = useAppNavigation();
  const { update } = useAppActions();
  const rows = archiveList(ham);
  return (
    <SettingsSubpage baslik="Arşiv" onGeri={onGeri} onClose={onClose}>
      <p class="ayr-dip ust">Arşivlenen kayıt listelerde ve toplamlarda görünmez, silinmez. Geri alınca her yere döner.</p>
      <div class="ayr-kutu">
        {rows.length === 0 && (
          <div class="ayr-satir">
            <SettingsIcon ad="archive" renk="#64748B" />
            <RowText baslik="Arşiv boş" alt='Bir kaydın ayrıntısında "Arşivle" ile buraya gelir' />
          </div>
        )}
        {rows.map((row) => (
          <div key={row.ref} class="ayr-satir">
            <SettingsIcon ad="archive" renk="#64748B" />
            <button
              type="button"
              class="ayr-metin ayr-tik"
              onClick={() => open({ type: 'detail', ref: row.ref, geri: { type: 'settings', sayfa: 'arsiv' } })}
            >
              {row.ad}
              <small>{row.tarih ? `${row.tur} · ${shortDateText(row.tarih, ctx.today)} arşivlendi` : row.tur}</small>
            </button>
            <button
              type="button"
              class="ayr-bag"
              onClick={() => void update((state) => setArchived(state, row.ref, false, ctx.today))}
            >
              Arşivden çıkar
            </button>
          </div>
        ))}
      </div>
    </SettingsSubpage>
  );
}

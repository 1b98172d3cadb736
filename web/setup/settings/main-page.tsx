// The settings main page: appearance, profiles, records, sharing and set-up,
// security, the program, and the way to the danger zone.

import { useMemo } from 'preact/hooks';
import { archiveList } from '../../state/settings-lists';
import { trashDays, trashList } from '../../state/trash';
import { useAppNavigation, useAppState } from '../../state/app-context';
import type { Layer } from '../../state/layer';
import { writeSetupProgress } from '../../storage/setup-progress';
import { Modal } from '../../ui/modal';
import { ErrorReportSwitch } from './error-report-switch';
import { ProfilesSection } from './profiles-section';
import { SecuritySection } from './security-section';
import { CloseButton, GoRow, RowText, Section, SettingsIcon } from './settings-frame';
import type { SettingsSheetState } from './sheet-state';
import { ThemeSwitch } from './theme-switch';
import { UpdatesRow } from './updates-row';

function AppearanceSection() {
  return (
    <Section baslik="Görünüm">
      <div class="ayr-satir">
        <SettingsIcon ad="sun" renk="#F59E0B" />
        <RowText baslik="Tema" />
        <ThemeSwitch sinif="ayr-tema" simgeBoyu={17} />
      </div>
    </Section>
  );
}

function RecordsSection({ onPage }: { onPage: (page: 'arsiv' | 'cop') => void }) {
  const { ham, ctx } = useAppState();
  const archived = useMemo(() => archiveList(ham).length, [ham]);
  const trashed = useMemo(() => trashList(ham, ctx.today).length, [ham, ctx.today]);
  return (
    <Section baslik="Kayıtlar">
      <GoRow
        simge="archive"
        renk="#64748B"
        baslik="Arşiv"
        alt="Kaldırdığın ama saklamak istediğin kayıtlar"
        ek={<span class="ayr-sayi">{archived}</span>}
        onClick={() => onPage('arsiv')}
      />
      <GoRow
        simge="trash"
        renk="#E5484D"
        baslik="Çöp kutusu"
        alt={`Silinenler ${trashDays} gün burada bekler`}
        ek={<span class={trashed > 0 ? 'ayr-sayi kirmizi' : 'ayr-sayi'}>{trashed}</span>}
        onClick={() => onPage('cop')}
      />
    </Section>
  );
}

const back: Layer = { type: 'settings' };

function SetupSection() {
  const { open } = useAppNavigation();
  return (
    <Section baslik="Paylaşım ve kurulum">
      <GoRow
        simge="sync"
        renk="#2F6FEB"
        baslik="Paylaşım ve eşitleme"
        alt="Diğer cihazlarınla eşitle; muhasebecini ya da ortağını davet et"
        onClick={() => open({ type: 'paylasim', geri: back })}
      />
      <GoRow
        simge="calendar"
        renk="#0A7D40"
        baslik="Nasıl kullanılır?"
        alt="Kısa tur: ödeme ekle, ekstre gir, ödendi işaretle, takvim ve Vade bul"
        onClick={() => open({ type: 'tur', geri: back })}
      />
      <GoRow
        simge="wand"
        renk="#8B5CF6"
        baslik="Kurulum sihirbazı"
        alt="Kartları tabloyla ekle, son ekstreleri gir, eski verini getir"
        onClick={() => {
          writeSetupProgress({ bitti: false });
          open({ type: 'sihirbaz', geri: back });
        }}
      />
      <GoRow
        simge="upload"
        renk="#0EA5E9"
        baslik="Excel'den aktar"
        alt="Kartlarını ve borçlarını tablodan tek seferde ekle"
        onClick={() => open({ type: 'import', geri: back })}
      />
    </Section>
  );
}

export function SettingsMainPage({ sheet, onClose }: { sheet: SettingsSheetState; onClose: () => void }) {
  return (
    <Modal variant="sheet" title="Ayarlar" onClose={onClose} footer={<CloseButton onClose={onClose} />}>
      <div class="ayr">
        <AppearanceSection />
        <ProfilesSection sheet={sheet} />
        <RecordsSection onPage={sheet.setSayfa} />
        <SetupSection />
        <SecuritySection sheet={sheet} />
        <Section baslik="Uygulama">
          <UpdatesRow />
          <ErrorReportSwitch />
        </Section>
        <Section baslik="Sıfırla">
          <GoRow
            simge="trash"
            renk="#E5484D"
            baslik="Tüm verileri sil"
            metinSinif="ayr-kirmizi"
            alt="Bu cihazdaki bütün kayıtlar; istersen paylaşım hesabın da"
            onClick={() => sheet.setSayfa('sil')}
          />
        </Section>
      </div>
    </Modal>
  );
}

import { SettingsSubpage } from '../settings/settings-frame';

export function ArchivePage({ onGeri, onClose }: { onGeri: () => void; onClose: () => void }) {
  return <SettingsSubpage baslik="Arşiv" onGeri={onGeri} onClose={onClose} />;
}

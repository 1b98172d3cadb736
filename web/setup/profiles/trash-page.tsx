import { SettingsSubpage } from '../settings/settings-frame';

export function TrashPage({ onGeri, onClose }: { onGeri: () => void; onClose: () => void }) {
  return <SettingsSubpage baslik="Çöp kutusu" onGeri={onGeri} onClose={onClose} />;
}

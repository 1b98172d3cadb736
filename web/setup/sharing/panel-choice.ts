// Which panel the sharing sheet shows, from the sync context and the recovery
// code waiting to be shown. The first rule that applies wins.

import type { SyncSnapshot } from '../../sync/sync-context';

export type SharingPanel = 'yukleniyor' | 'giris' | 'kurtarma-kodu' | 'baglan' | 'esitlemeyi-ac' | 'durum';

export function sharingPanelOf(
  sync: Pick<SyncSnapshot, 'yuklendi' | 'ist' | 'oturum' | 'durum'>,
  waitingCode: string | null,
  signingIn = false,
): SharingPanel {
  if (!sync.yuklendi || sync.ist === null) return 'yukleniyor';
  // A sign-in stores its tokens before the account's identity is settled:
  // until the call ends, the panel that started it stays.
  if (sync.oturum === null || signingIn) return 'giris';
  if (waitingCode !== null) return 'kurtarma-kodu';
  if (sync.durum.kimlik === null) return 'baglan';
  if (!sync.durum.acik) return 'esitlemeyi-ac';
  return 'durum';
}

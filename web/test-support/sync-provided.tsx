// For tests of screens: the three sync contexts drawn from one value that
// holds the fields of all three, as the tests set them.

import type { ComponentChildren } from 'preact';
import { SyncActionsContext, SyncRightsContext, SyncStateContext, type SyncContextValue } from '../sync/sync-context';

export function SyncProvided({ value, children }: { value: SyncContextValue; children?: ComponentChildren }) {
  const { rolOf, yetkiOf, yazilabilir } = value;
  const { kodGonder, girisYap, kurtarmaKoduylaAc, kimligiYaz, paylasimiBaslat, simdiEsitle, durumuYaz, cikis, hesabiSil } = value;
  const { yuklendi, ist, oturum, durum, hal, hata, notices } = value;
  return (
    <SyncActionsContext.Provider
      value={{ kodGonder, girisYap, kurtarmaKoduylaAc, kimligiYaz, paylasimiBaslat, simdiEsitle, durumuYaz, cikis, hesabiSil }}
    >
      <SyncRightsContext.Provider value={{ rolOf, yetkiOf, yazilabilir }}>
        <SyncStateContext.Provider value={{ yuklendi, ist, oturum, durum, hal, hata, notices }}>{children}</SyncStateContext.Provider>
      </SyncRightsContext.Provider>
    </SyncActionsContext.Provider>
  );
}

// For tests of screens and the shell: the sync context of a page where sync
// is off and nobody is signed in. Every profile may be edited and paid; the
// account actions are not for these tests and fail.

import { emptySyncState } from '../sync/sync-state';
import { syncOffRights } from '../sync/rights';
import type { SyncContextValue } from '../sync/sync-context';

const notHere = async (): Promise<never> => {
  throw new Error('not used here');
};

export const syncOff: SyncContextValue = {
  yuklendi: true,
  ist: null,
  oturum: null,
  durum: emptySyncState(),
  hal: 'kapali',
  hata: null,
  notices: [],
  ...syncOffRights,
  kodGonder: notHere,
  girisYap: notHere,
  kurtarmaKoduylaAc: notHere,
  kimligiYaz: notHere,
  paylasimiBaslat: notHere,
  simdiEsitle: async () => {},
  durumuYaz: notHere,
  cikis: notHere,
  hesabiSil: notHere,
};

// What the settings sheet remembers while it is open, whichever page shows:
// the page, the profile being edited, the add-profile row, the revealed
// recovery key, the open security panel and its message. All of it goes when
// the layer closes.

import { useState } from 'preact/hooks';
import { ownerColors } from '../../state/profiles';

export type SettingsPage = 'ana' | 'arsiv' | 'cop' | 'sil';
export type SecurityPanel = 'anahtar' | 'yedek' | 'geri';

export interface NewProfileDraft {
  ad: string;
  renk: string;
}

export interface SettingsSheetState {
  sayfa: SettingsPage;
  setSayfa(page: SettingsPage): void;
  duzenlenen: string | null;
  setDuzenlenen(id: string | null): void;
  /** The add-profile row; null while it is closed. */
  yeni: NewProfileDraft | null;
  setYeni(draft: NewProfileDraft | null): void;
  anahtar: string | null;
  setAnahtar(key: string | null): void;
  mesaj: string | null;
  setMesaj(text: string | null): void;
  panel: SecurityPanel | null;
  setPanel(panel: SecurityPanel | null): void;
}

const PAGES: readonly string[] = ['ana', 'arsiv', 'cop', 'sil'];

export function settingsPage(name: string | undefined): SettingsPage {
  return name !== undefined && PAGES.includes(name) ? (name as SettingsPage) : 'ana';
}

/** A fresh add-profile row: an empty name and the second colour of the list. */
export const emptyProfileDraft = (): NewProfileDraft => ({ ad: '', renk: ownerColors[1] });

export function useSettingsSheetState(ilkSayfa: string): SettingsSheetState {
  const [sayfa, setSayfa] = useState<SettingsPage>(() => settingsPage(ilkSayfa));
  const [duzenlenen, setDuzenlenen] = useState<string | null>(null);
  const [yeni, setYeni] = useState<NewProfileDraft | null>(null);
  const [anahtar, setAnahtar] = useState<string | null>(null);
  const [mesaj, setMesaj] = useState<string | null>(null);
  const [panel, setPanel] = useState<SecurityPanel | null>(null);
  return { sayfa, setSayfa, duzenlenen, setDuzenlenen, yeni, setYeni, anahtar, setAnahtar, mesaj, setMesaj, panel, setPanel };
}

// The sync context every screen asks for rights and for the state of sync.
// Sync is off on this page: every profile may be edited and paid, nobody is
// signed in, and no pass ever runs.

import { createContext, type ComponentChildren } from 'preact';
import { useContext } from 'preact/hooks';

/** A member's role in a shared profile. */
export type Rol = 'sahip' | 'duzenleyici' | 'muhasebeci' | 'goruntuleyici';

/** What the user may do with one item. */
export interface Yetki {
  duzenle: boolean;
  ode: boolean;
  rol: Rol | null;
}

export interface EsitlemeDegeri {
  /** The stored sign-in and sync state have been read. */
  yuklendi: boolean;
  hal: 'kapali' | 'esitleniyor' | 'hazir' | 'hata';
  /** The message of the last failed pass. */
  hata: string | null;
  oturum: null;
  /** Whether items of this owner may be added or changed. */
  yazilabilir(ownerId: string): boolean;
  yetkiOf(itemId: string): Yetki;
  rolOf(ownerId: string): Rol | null;
}

const fullRights: Yetki = { duzenle: true, ode: true, rol: null };

export const syncOff: EsitlemeDegeri = {
  yuklendi: true,
  hal: 'kapali',
  hata: null,
  oturum: null,
  yazilabilir: () => true,
  yetkiOf: () => fullRights,
  rolOf: () => null,
};

export const EsitlemeContext = createContext<EsitlemeDegeri | null>(null);

export function EsitlemeSaglayici({ children }: { children?: ComponentChildren }) {
  return <EsitlemeContext.Provider value={syncOff}>{children}</EsitlemeContext.Provider>;
}

export function useEsitleme(): EsitlemeDegeri {
  const value = useContext(EsitlemeContext);
  if (!value) throw new Error('useEsitleme EsitlemeSaglayici dışında');
  return value;
}

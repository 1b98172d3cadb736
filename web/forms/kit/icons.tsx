// The forms' two stroke icon sets: small marks for the field controls and the
// kind tiles of the add sheet and the setup wizard.

import { StrokeIcon } from '../../ui/icon';
import './forms.css';

export const SMALL_ICON_PATHS = {
  minus: 'M6 12h12',
  plus: 'M12 6v12M6 12h12',
  right: 'm10 7 5 5-5 5',
  left: 'm14 7-5 5 5 5',
  check: 'm6 12.5 4 4 8-9',
  list: 'M5 7h14M5 12h14M5 17h14',
} as const;

export type SmallIconName = keyof typeof SMALL_ICON_PATHS;

export const KIND_TILE_ICON_PATHS = {
  card: [
    'M3.5 6.5a2 2 0 0 1 2-2h13a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2z',
    'M6.5 9h3.5v3H6.5z',
    'M13.5 15.5h4',
  ],
  overdraft: [
    'M4 7.5a2 2 0 0 1 2-2h11.5v3',
    'M4 7.5v10a2 2 0 0 0 2 2h13a1 1 0 0 0 1-1v-9a1 1 0 0 0-1-1H6a2 2 0 0 1-2-1z',
    'M14 14.5h3.5',
  ],
  loan: ['M3.5 9.5 12 4.5l8.5 5', 'M5 9.5h14', 'M6.5 10v7M10 10v7M14 10v7M17.5 10v7', 'M4 19.5h16'],
  cheque: [
    'M3 7a1.5 1.5 0 0 1 1.5-1.5h15A1.5 1.5 0 0 1 21 7v10a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17z',
    'M6 9.5h6',
    'M15 9h3v2.5h-3z',
    'M6 14.5c1-1.2 1.8-1.2 2.4 0s1.4 1.2 2.2 0 1.6-1.2 2.4 0',
  ],
  recurring: [
    'M4.5 7a1.5 1.5 0 0 1 1.5-1.5h12A1.5 1.5 0 0 1 19.5 7v11a1.5 1.5 0 0 1-1.5 1.5H6A1.5 1.5 0 0 1 4.5 18z',
    'M8 3.5v3.5M16 3.5v3.5M4.5 10h15',
    'M14.6 13.2a2.8 2.8 0 1 0 .3 2.5',
    'M14.9 11.9v1.6h-1.6',
  ],
  personal_debt: [
    'M9 11a3 3 0 1 0 0-6 3 3 0 0 0 0 6z',
    'M3.5 19c.6-3 2.8-4.8 5.5-4.8s4.9 1.8 5.5 4.8',
    'M16 5.3a2.6 2.6 0 0 1 0 5.2',
    'M17.2 14.4c1.8.6 3 2.2 3.3 4.6',
  ],
  installment: ['M3.5 9.5h17v5h-17z', 'M9.2 9.5v5M14.8 9.5v5', 'M5 11h2.7v2H5z', 'M6 6.5h12M6 17.5h12'],
  excel: [
    'M6 3.5h8.5l4 4V19a1.5 1.5 0 0 1-1.5 1.5H6A1.5 1.5 0 0 1 4.5 19V5A1.5 1.5 0 0 1 6 3.5z',
    'M14.5 3.5v4h4',
    'M7.5 11h9M7.5 14h9M7.5 17h9M11 11v6',
  ],
} as const;

export type KindTileIconName = keyof typeof KIND_TILE_ICON_PATHS;

export function SmallIcon({ ad, size = 16 }: { ad: SmallIconName; size?: number }) {
  return <StrokeIcon path={SMALL_ICON_PATHS[ad]} size={size} strokeWidth={1.6} />;
}

/** Each listed path starts with an absolute move, so one path element draws them all in order. */
export function KindTileIcon({ ad, size = 26 }: { ad: KindTileIconName; size?: number }) {
  return <StrokeIcon path={KIND_TILE_ICON_PATHS[ad].join(' ')} size={size} strokeWidth={1.8} />;
}

// The fixed texts of the setup wizard: its steps, the welcome points and the
// tiles of the other debts.

import type { KindTileIconName } from '../../forms/kit/icons';

export const WIZARD_STEPS = ['Hoş geldin', 'Profiller', 'Kartlar', 'Son ekstreler', 'Diğer borçlar', 'Güvenlik'] as const;

export const LAST_STEP = WIZARD_STEPS.length - 1;

export interface WelcomePoint {
  ikon: KindTileIconName;
  title: string;
  text: string;
}

export const WELCOME_POINTS: readonly WelcomePoint[] = [
  {
    ikon: 'card',
    title: 'Hangi kartla harcamalı?',
    text: 'Tutarı yaz, en geç ödeyeceğin kartı söyleyelim. Kesim ve son ödeme günleri hesapta.',
  },
  {
    ikon: 'recurring',
    title: 'Bütün ödemeler tek takvimde',
    text: 'Kartlar, krediler, düzenli ödemeler, çekler. Tatile denk gelen vade iş gününe kayar.',
  },
  {
    ikon: 'cheque',
    title: 'Son ödemeyi kaçırma',
    text: 'Geciken ödeme ve beklenen ekstreler Bugün ekranında. Ödendi tek dokunuş.',
  },
];

export interface OtherDebtTile {
  /** The kind of the add form the tile opens. */
  kind: string;
  ikon: KindTileIconName;
  title: string;
  sub: string;
}

export const OTHER_DEBT_TILES: readonly OtherDebtTile[] = [
  { kind: 'loan', ikon: 'loan', title: 'Kredi', sub: 'Taksitli banka kredisi' },
  { kind: 'installment', ikon: 'installment', title: 'Taksit', sub: 'Taksitli alışveriş' },
  { kind: 'recurring', ikon: 'recurring', title: 'Düzenli ödeme', sub: 'Kira, fatura, abonelik' },
  { kind: 'cheque', ikon: 'cheque', title: 'Çek / Senet', sub: 'Verilen çek ve senetler' },
  { kind: 'personal_debt', ikon: 'personal_debt', title: 'Kişiye borç', sub: 'TL, döviz ya da altın' },
  { kind: 'overdraft', ikon: 'overdraft', title: 'Hesap (KMH)', sub: 'Ek hesap' },
];

// The screens after Today, each a chunk of its own: the first script holds
// only what Today needs, and these follow once Today is drawn.

import { lazyPart, type LazyPart } from './lazy-part';

export const SCREEN_PARTS: Readonly<Record<string, LazyPart<object>>> = {
  borclar: lazyPart(() => import('../screens/payments/payments-screen').then((m) => m.PaymentsScreen)),
  kartlar: lazyPart(() => import('../screens/cards/cards-screen').then((m) => m.CardsScreen)),
  takvim: lazyPart(() => import('../screens/calendar/calendar-screen').then((m) => m.CalendarScreen)),
  analiz: lazyPart(() => import('../screens/analysis/analysis-screen').then((m) => m.AnalysisScreen)),
  hareketler: lazyPart(() => import('../screens/transactions/transactions-screen').then((m) => m.TransactionsScreen)),
};

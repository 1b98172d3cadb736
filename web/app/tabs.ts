// The six screens, in sidebar order. The current one is a state value, not an
// address: the page has one address for all of them.

export interface Tab {
  id: string;
  label: string;
  icon: string;
}

export const TABS: readonly Tab[] = [
  { id: 'bugun', label: 'Bugün', icon: 'home' },
  { id: 'borclar', label: 'Ödemeler', icon: 'wallet' },
  { id: 'kartlar', label: 'Kartlar', icon: 'card' },
  { id: 'takvim', label: 'Takvim', icon: 'calendar' },
  { id: 'analiz', label: 'Analiz', icon: 'chart' },
  { id: 'hareketler', label: 'Hareketler', icon: 'receipt' },
];

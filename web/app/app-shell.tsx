// The window's frame. For now it shows what the state holds and lets one
// profile be added; the screens take its place as they arrive.

import { useState } from 'preact/hooks';
import { useApp } from '../storage/app-context';
import { addOwner, ownerColors, visibleOwners } from '../state/profiles';
import { SearchBox } from '../ui/search-box';

export function AppShell() {
  const { data, store, update } = useApp();
  const [name, setName] = useState('');
  const p = data.portfolio;
  const counts: [string, number][] = [
    ['Kartlar', p.cards?.length ?? 0],
    ['Hesaplar', p.overdrafts?.length ?? 0],
    ['Krediler', p.loans?.length ?? 0],
    ['Taksit, fatura, çek ve senet', p.obligations?.length ?? 0],
    ['Kişiye borç', p.personal_debts?.length ?? 0],
    ['Ödeme kayıtları', p.payments?.length ?? 0],
  ];

  const addProfile = async (event: Event) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (trimmed === '') return;
    const color = ownerColors[(p.owners?.length ?? 0) % ownerColors.length]!;
    await update((state) => addOwner(state, { id: crypto.randomUUID(), name: trimmed, color }));
    setName('');
  };

  return (
    <div class="window">
      <main data-store={store.kind}>
        <header class="topbar">
          <h1>Pelko</h1>
          <SearchBox />
        </header>
        <dl class="sayimlar">
          {counts.map(([label, count]) => (
            <div key={label}>
              <dt>{label}</dt>
              <dd>{count}</dd>
            </div>
          ))}
        </dl>
        <h2>Profiller</h2>
        <ul class="profiller">
          {visibleOwners(p).map((owner) => (
            <li key={owner.id}>{owner.name}</li>
          ))}
        </ul>
        <form class="profil-ekle" onSubmit={addProfile}>
          <label>
            Yeni profil <input value={name} onInput={(e) => setName(e.currentTarget.value)} maxLength={40} />
          </label>
          <button type="submit">Profil ekle</button>
        </form>
      </main>
    </div>
  );
}

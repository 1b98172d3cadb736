// "Senin için": the suggestions of the portfolio with their actions. A
// question can be put off until tomorrow, a tip closed for good.

import { useMemo, useState } from 'preact/hooks';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { StrokeIcon } from '../../ui/icon';
import { readClosed, readSnoozed, writeClosed, writeSnoozed } from './dismissed-suggestions';
import { FOR_YOU_KINDS, type ForYouAction, type ForYouItem } from './for-you';
import { todayFigures } from './today-figures';

const SHOWN = 4;

function useRunAction(): (action: ForYouAction) => void {
  const { open, setSekme, takvimdeAc } = useAppNavigation();
  return ({ hedef }) => {
    switch (hedef.tur) {
      case 'ayrinti':
        return open({ type: 'detail', ref: hedef.ref });
      case 'odendi':
        return open({ type: 'pay', item_ref: hedef.item_ref });
      case 'ekstre':
        return open({ type: 'statement', ref: hedef.ref });
      case 'duzenle':
        return open(hedef.kind === 'card' ? { type: 'edit-card', ref: hedef.ref } : { type: 'edit', ref: hedef.ref, kind: hedef.kind });
      case 'hesapla':
        return setSekme('kartlar');
      case 'takvim':
        return takvimdeAc(hedef.gun);
      default:
        return setSekme('borclar');
    }
  };
}

function Suggestion({ item, onDismiss }: { item: ForYouItem; onDismiss: () => void }) {
  const run = useRunAction();
  const look = FOR_YOU_KINDS[item.tur];
  return (
    <li>
      <span class="si-ikon" aria-hidden="true" style={{ background: look.renk }}>
        <StrokeIcon path={look.ikon} size={15} strokeWidth={2.2} />
      </span>
      <div class="si-metin">
        <b>{item.baslik}</b>
        {item.kim && <small class="si-kim">{item.kim}</small>}
        {item.metin && <small>{item.metin}</small>}
        <div class="si-eylem">
          <button type="button" class="si-ana" onClick={() => run(item.eylem)}>
            {item.eylem.ad}
          </button>
          {item.ikinci && (
            <button type="button" class="si-ikinci" onClick={() => run(item.ikinci!)}>
              {item.ikinci.ad}
            </button>
          )}
          <button type="button" class="si-sonra" title={look.kapatBaslik} onClick={onDismiss}>
            {look.kapat}
          </button>
        </div>
      </div>
    </li>
  );
}

export function ForYouPanel() {
  const state = useAppState();
  const { ctx } = state;
  // Read once: the day of the mount decides whether a snooze still holds.
  const [today] = useState(ctx.today);
  const [snoozed, setSnoozed] = useState(() => readSnoozed(today));
  const [closed, setClosed] = useState(readClosed);
  const [all, setAll] = useState(false);

  const built = useMemo(() => todayFigures(state).forYou(), [state.aktif, ctx]);
  const items = built.filter((item) => !snoozed.includes(item.key) && !closed.includes(item.key));

  const dismiss = (item: ForYouItem) => {
    if (FOR_YOU_KINDS[item.tur].kapat === 'Sonra') {
      const next = [...snoozed, item.key];
      setSnoozed(next);
      writeSnoozed(today, next);
    } else {
      const next = [...closed, item.key];
      setClosed(next);
      writeClosed(next);
    }
  };

  if (items.length === 0) {
    return (
      <article class="panel dikkat yolunda" aria-label="Senin için">
        <span class="dk-ikon ok" aria-hidden="true">
          <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round">
            <path d="m6 12.5 4 4 8-9" />
          </svg>
        </span>
        <div>
          <h2>Her şey yolunda</h2>
          <p>Cevap bekleyen soru ya da uyarı yok.</p>
        </div>
      </article>
    );
  }
  const shown = all ? items : items.slice(0, SHOWN);
  return (
    <article class="panel si" aria-label="Senin için">
      <header class="si-bas">
        <h2>Senin için</h2>
        <span class="dk-sayi">{items.length}</span>
      </header>
      <ul class="si-liste">
        {shown.map((item) => (
          <Suggestion key={item.key} item={item} onDismiss={() => dismiss(item)} />
        ))}
      </ul>
      {items.length > SHOWN && (
        <button type="button" class="si-hepsi" onClick={() => setAll(!all)}>
          {all ? 'Daha az' : `Tümünü gör (${items.length})`}
        </button>
      )}
    </article>
  );
}

// "Hangi kartla harcamalı?" on Today: the same ranking as "Vade bul", its
// best four cards only.

import { bankChip } from '../../engine';
import { useAppNavigation } from '../../state/app-context';
import { cardBackground } from '../../ui/css-values';
import { SpendForm, useSpendPanel } from './spend-form';
import { SPEND_PANEL_TOP } from './spend-options';
import './due-finder.css';

export function SpendWithCardPanel() {
  const { open } = useAppNavigation();
  const panel = useSpendPanel(SPEND_PANEL_TOP);
  const { options, optionCount, cardCount } = panel.model;
  const more = optionCount - SPEND_PANEL_TOP;
  let empty = 'Uygun kart yok';
  if (cardCount === 0) empty = 'Kartlara limit ve kesim günü ekle';
  else if ((panel.amount ?? 0) > 0) empty = 'Bu tutara limiti yeten kart yok';
  return (
    <article class="panel harcarsan bh">
      <h2>Hangi kartla harcamalı?</h2>
      <div class="bh-govde">
        <SpendForm panel={panel} className="bh-form" />
        <div class="bh-sonuc" aria-live="polite">
          {options.length === 0 ? (
            <p class="empty">{empty}</p>
          ) : (
            <ul class="bh-liste">
              {options.map((option, k) => {
                const bank = bankChip(option.label, option.name);
                const card = `${option.name} · son ödeme ${option.due}`;
                return (
                  <li key={option.ref}>
                    <button type="button" class={k === 0 ? 'en-iyi' : undefined} onClick={() => open({ type: 'detail', ref: option.ref })}>
                      <i style={{ background: cardBackground(option.gradient) }} />
                      <span class="bh-ad">
                        <b title={bank}>{bank}</b>
                        <small title={card}>{card}</small>
                      </span>
                      <span class="bh-gun num">
                        {option.days}
                        <small> gün</small>
                      </span>
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
          {more > 0 && <p class="bh-not">{`${more} kart daha; tamamı Vade bul'da`}</p>}
        </div>
      </div>
    </article>
  );
}

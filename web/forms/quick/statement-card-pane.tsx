// Mode "ekstre" of the quick sheet: the cards a statement can be entered for,
// those whose statement is awaited first.

import type { Owner } from '../../engine';
import { cardBackground } from '../../ui/css-values';
import type { StatementCardChoice } from '../../views/payables';
import { QuickChip } from './quick-chip';
import { useRowsDrawn } from './rows-drawn';

export interface StatementCardPaneProps {
  all: readonly StatementCardChoice[];
  shown: readonly StatementCardChoice[];
  owners: readonly Owner[] | null;
  sahip: string | null;
  onSahip: (sahip: string | null) => void;
  onChoose: (ref: string) => void;
}

export function StatementCardPane({ all, shown, owners, sahip, onSahip, onChoose }: StatementCardPaneProps) {
  const drawn = useRowsDrawn(shown);
  return (
    <>
      {owners && (
        <div class="hz-cipler" role="group" aria-label="Profil">
          <QuickChip secili={sahip === null} onPress={() => onSahip(null)}>
            Tümü
          </QuickChip>
          {owners.map((owner) => (
            <QuickChip key={owner.id} secili={sahip === owner.id} onPress={() => onSahip(sahip === owner.id ? null : owner.id)}>
              {owner.name}
            </QuickChip>
          ))}
        </div>
      )}
      <p class="hz-not">Hangi kartın ekstresi geldi? Kesimi geçip ekstresi beklenenler önde.</p>
      {shown.length === 0 ? (
        <p class="hz-bos">{all.length === 0 ? 'Ekstre girilebilecek kart yok.' : 'Bu süzgeçte kart yok.'}</p>
      ) : (
        <ul class="hz-liste">
          {shown.slice(0, drawn).map((card) => (
            <li key={card.ref}>
              <button type="button" class={card.inactive ? 'hz-satir pasif' : 'hz-satir'} onClick={() => onChoose(card.ref)}>
                <span class="hz-kart" aria-hidden="true" style={{ background: cardBackground(card.gradient) }} />
                <span class="hz-ad">
                  <b title={card.name}>{card.name}</b>
                  <small title={card.subtitle}>{card.subtitle}</small>
                </span>
                <span class={card.awaitingStatement ? 'hz-durum bekliyor' : 'hz-durum'}>{card.note}</span>
                <span class="hz-git" aria-hidden="true">
                  Gir
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

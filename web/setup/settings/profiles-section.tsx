// "Profiller": one row per visible profile with its record count, order
// arrows and "Düzenle"; the profile being edited holds the editor in place of
// its row; then the add row.

import { useMemo, useRef } from 'preact/hooks';
import { initialOf, type Owner } from '../../engine';
import { addOwner, moveOwner, visibleOwners } from '../../state/profiles';
import { useAppActions, useAppState } from '../../state/app-context';
import { profileColor } from '../../ui/css-values';
import { textColorOn } from '../../ui/text-color';
import { ProfileEditor } from '../profiles/profile-editor';
import { itemsOfOwner } from '../profiles/owner-ops';
import { ColorChoices } from './color-choices';
import { useFocusOnMount } from './focus-on-mount';
import { RowText, SettingsIcon } from './settings-frame';
import { emptyProfileDraft, type NewProfileDraft, type SettingsSheetState } from './sheet-state';

interface ProfileRowProps {
  owner: Owner;
  count: number;
  first: boolean;
  last: boolean;
  several: boolean;
  onMove: (step: -1 | 1) => void;
  onEdit: () => void;
}

function ProfileRow({ owner, count, first, last, several, onMove, onEdit }: ProfileRowProps) {
  return (
    <div class="ayr-satir">
      <span class="ayr-simge" style={{ backgroundColor: profileColor(owner.color), color: textColorOn(profileColor(owner.color)) }}>
        {initialOf(owner.name)}
      </span>
      <RowText baslik={owner.name} alt={`${count} kayıt`} />
      <span class="ayr-cop">
        {several && (
          <span class="ayr-sira">
            <button type="button" title="Yukarı taşı" aria-label={`${owner.name} yukarı`} disabled={first} onClick={() => onMove(-1)}>
              ↑
            </button>
            <button type="button" title="Aşağı taşı" aria-label={`${owner.name} aşağı`} disabled={last} onClick={() => onMove(1)}>
              ↓
            </button>
          </span>
        )}
        <button type="button" class="ayr-bag" onClick={onEdit}>
          Düzenle
        </button>
      </span>
    </div>
  );
}

function AddProfileRow({ draft, onChange, onClose }: { draft: NewProfileDraft; onChange: (d: NewProfileDraft) => void; onClose: () => void }) {
  const { update } = useAppActions();
  const field = useFocusOnMount<HTMLInputElement>();
  const adding = useRef(false);

  const add = async () => {
    const name = draft.ad.trim();
    if (name === '' || adding.current) return;
    adding.current = true;
    await update((state) => addOwner(state, { id: crypto.randomUUID(), name, color: draft.renk }));
    onClose();
  };

  return (
    <div class="ayr-satir ayr-acik">
      <div class="ayr-yeni">
        <input
          ref={field}
          type="text"
          maxLength={40}
          placeholder="Örn. Yıldız Tekstil Ltd."
          aria-label="Profil adı"
          value={draft.ad}
          onInput={(e) => onChange({ ...draft, ad: e.currentTarget.value })}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void add();
          }}
        />
        <ColorChoices chosen={draft.renk} onChoose={(renk) => onChange({ ...draft, renk })} />
        <button type="button" class="btn-plain" onClick={onClose}>
          Vazgeç
        </button>
        <button type="button" class="btn-primary" onClick={() => void add()}>
          Ekle
        </button>
      </div>
    </div>
  );
}

export function ProfilesSection({ sheet }: { sheet: SettingsSheetState }) {
  const { data } = useAppState();
  const { update } = useAppActions();
  const { duzenlenen, setDuzenlenen, yeni, setYeni } = sheet;
  const owners = visibleOwners(data.portfolio);
  const several = owners.length > 1;
  // Typing in the add row draws the section again; the counts stay.
  const counts = useMemo(() => new Map(owners.map((o) => [o.id, itemsOfOwner(data, o.id).length])), [data]);

  return (
    <>
      <p class="ayr-baslik">Profiller</p>
      <div class="ayr-kutu">
        {owners.map((owner, k) =>
          owner.id === duzenlenen ? (
            <div key={owner.id} class="ayr-satir ayr-acik">
              <ProfileEditor sahip={owner} onBitti={() => setDuzenlenen(null)} />
            </div>
          ) : (
            <ProfileRow
              key={owner.id}
              owner={owner}
              count={counts.get(owner.id) ?? 0}
              first={k === 0}
              last={k === owners.length - 1}
              several={several}
              onMove={(step) => void update((state) => moveOwner(state, owner.id, step))}
              onEdit={() => setDuzenlenen(owner.id)}
            />
          ),
        )}
        {yeni === null ? (
          <button type="button" class="ayr-satir ayr-git" onClick={() => setYeni(emptyProfileDraft())}>
            <SettingsIcon ad="plus" renk="#0B8A44" />
            <RowText baslik="Profil ekle" sinif="ayr-mavi" />
          </button>
        ) : (
          <AddProfileRow draft={yeni} onChange={setYeni} onClose={() => setYeni(null)} />
        )}
      </div>
      {several && <p class="ayr-dip">Sıra kartlarda, süzgeçlerde ve analizde kullanılır.</p>}
    </>
  );
}

// The editor inside a profile's row of the settings: rename, recolour, and
// delete with a choice of what happens to the profile's records.

import { useRef, useState } from 'preact/hooks';
import type { Owner } from '../../engine';
import { allOwners } from '../../state/active-state';
import { ownerColors, visibleOwners } from '../../state/profiles';
import { trashDays } from '../../state/trash';
import type { AppState } from '../../state/store';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { useFocusOnMount } from '../settings/focus-on-mount';
import { ColorChoices } from '../settings/color-choices';
import { deleteOwner, itemsOfOwner, updateOwner, type DeleteChoice } from './owner-ops';

export interface ProfileEditorProps {
  sahip: Owner;
  /** Editing has ended: saved, given up or deleted. */
  onBitti: () => void;
}

export function ProfileEditor({ sahip, onBitti }: ProfileEditorProps) {
  const { data, ctx } = useAppState();
  const { setSahip } = useAppNavigation();
  const { update } = useAppActions();
  const field = useFocusOnMount<HTMLInputElement>();
  const [name, setName] = useState(sahip.name);
  const [color, setColor] = useState(sahip.color ?? ownerColors[0]);
  const [confirming, setConfirming] = useState(false);
  const [choice, setChoice] = useState<'tasi' | 'cop'>('tasi');
  const others = visibleOwners(data.portfolio).filter((o) => o.id !== sahip.id);
  const [target, setTarget] = useState(others[0]?.id ?? '');
  // One change per editing: a second press while the first is saved would
  // apply it twice.
  const busy = useRef(false);

  const count = itemsOfOwner(data, sahip.id).length;
  const several = others.length > 0;
  const trimmed = name.trim();

  const finish = async (change: (state: AppState) => AppState, after?: () => void) => {
    if (busy.current) return;
    busy.current = true;
    await update(change);
    after?.();
    onBitti();
  };

  const save = () => {
    if (trimmed !== '') void finish((state) => updateOwner(state, sahip.id, { name: trimmed, color }));
  };

  const remove = () => {
    const picked: DeleteChoice = choice === 'tasi' ? { tur: 'tasi', hedef: target } : { tur: 'cop', today: ctx.today };
    void finish(
      (state) => deleteOwner(state, sahip.id, picked),
      () => setSahip(allOwners),
    );
  };

  const deleteLabel = count === 0 ? 'Evet, sil' : choice === 'tasi' ? 'Taşı ve sil' : 'Çöpe at';

  return (
    <div class="ayr-duzen">
      <div class="ayr-yeni">
        <input
          ref={field}
          type="text"
          maxLength={40}
          aria-label="Profil adı"
          value={name}
          onInput={(e) => setName(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') save();
          }}
        />
        <ColorChoices chosen={color} onChoose={setColor} />
        <button type="button" class="btn-plain" onClick={onBitti}>
          Vazgeç
        </button>
        <button type="button" class="btn-primary" disabled={trimmed === ''} onClick={save}>
          Kaydet
        </button>
      </div>
      {!several ? (
        <p class="ayr-not">Tek profil silinemez; adını değiştirebilirsin.</p>
      ) : !confirming ? (
        <button type="button" class="ay-delete ayr-sahip-sil" onClick={() => setConfirming(true)}>
          Profili sil
        </button>
      ) : (
        <div class="ayr-sil-onay" role="alertdialog" aria-label="Profil silme onayı">
          {count === 0 ? (
            <p>
              <b>{sahip.name}</b> silinsin mi? Bu profile ait kayıt yok.
            </p>
          ) : (
            <>
              <p>
                <b>{sahip.name}</b> profilinin {count} kaydı var. Bunlara ne olsun?
              </p>
              <label class="ayr-secim">
                <input type="radio" name="sahip-sil" checked={choice === 'tasi'} onChange={() => setChoice('tasi')} />
                Kayıtları başka profile taşı
                <select
                  aria-label="Taşınacak profil"
                  value={target}
                  onChange={(e) => {
                    setTarget(e.currentTarget.value);
                    setChoice('tasi');
                  }}
                >
                  {others.map((o) => (
                    <option key={o.id} value={o.id}>
                      {o.name}
                    </option>
                  ))}
                </select>
              </label>
              <label class="ayr-secim">
                <input type="radio" name="sahip-sil" checked={choice === 'cop'} onChange={() => setChoice('cop')} />
                Profili ve bütün kayıtlarını çöp kutusuna at
                <small>{trashDays} gün içinde Çöp kutusu'ndan geri alınabilir, sonra kalıcı silinir.</small>
              </label>
              <p class="ayr-not">Bu profili başkalarıyla paylaştıysan onların erişimi de kalkar.</p>
            </>
          )}
          <div class="ayr-cop">
            <button type="button" class="btn-plain" onClick={() => setConfirming(false)}>
              Vazgeç
            </button>
            <button type="button" class="ay-delete" onClick={remove}>
              {deleteLabel}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

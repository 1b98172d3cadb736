// Which profile an item belongs to. A new profile added here is stored at
// once, whether or not the form is submitted later.

import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Owner } from '../../engine';
import { addOwner, ownerColors, visibleOwners } from '../../state/profiles';
import { useAppActions, useAppState } from '../../state/app-context';
import { useSyncRights } from '../../sync/sync-provider';
import { profileColor, PROFILE_FALLBACK } from '../../ui/css-values';

export function ProfilePickerField({ value, onChange, kartta }: { value: string; onChange(id: string): void; kartta?: boolean }) {
  return kartta ? <CardLinkedProfileNote /> : <ProfilePicker value={value} onChange={onChange} />;
}

export function CardLinkedProfileNote() {
  return (
    <div class="ek-field sahip-secici">
      <span class="ek-label">Profil</span>
      <p class="sahip-kartta">
        Kartın profilinde görünür. Tutarı kartın ekstresinde sayıldığı için başka profile atanmaz.
      </p>
    </div>
  );
}

/** The visible profiles the user may write in; the current one stays even when it may not. */
export function offeredOwners(owners: readonly Owner[], value: string, yazilabilir: (id: string) => boolean): Owner[] {
  return owners.filter((o) => o.id === value || yazilabilir(o.id));
}

export function ProfilePicker({ value, onChange }: { value: string; onChange(id: string): void }) {
  const { data } = useAppState();
  const { update } = useAppActions();
  const { yazilabilir } = useSyncRights();
  const offered = useMemo(
    () => offeredOwners(visibleOwners(data.portfolio), value, yazilabilir),
    [data.portfolio, value, yazilabilir],
  );
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const [color, setColor] = useState<string>(() => ownerColors[offered.length % ownerColors.length]!);
  const nameInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (adding) nameInput.current?.focus();
  }, [adding]);

  const chosen = offered.find((o) => o.id === value);

  const add = async () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    const id = crypto.randomUUID();
    await update((state) => addOwner(state, { id, name: trimmed, color }));
    onChange(id);
    setAdding(false);
    setName('');
  };

  return (
    <fieldset class="ek-field sahip-secici">
      <legend class="ek-label">Profil</legend>
      <div class="sahip-row">
        <span class="sahip-dot" style={{ background: chosen ? profileColor(chosen.color) : PROFILE_FALLBACK }} />
        <select class="ek-select" aria-label="Profil" value={value} onChange={(e) => onChange(e.currentTarget.value)}>
          {offered.map((o) => (
            <option key={o.id} value={o.id}>
              {o.name}
            </option>
          ))}
        </select>
        <button type="button" class="sahip-add" title="Yeni profil" aria-expanded={adding} onClick={() => setAdding(!adding)}>
          +
        </button>
      </div>
      {adding && (
        <div class="sahip-new">
          <input
            ref={nameInput}
            value={name}
            placeholder="Şirket ya da kişi adı"
            maxLength={32}
            autocomplete="off"
            onInput={(e) => setName(e.currentTarget.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                // Enter adds the profile; the form around it is not submitted.
                e.preventDefault();
                void add();
              }
            }}
          />
          <div class="sahip-colors" role="group" aria-label="Profil rengi">
            {ownerColors.map((c) => (
              <button
                key={c}
                type="button"
                aria-pressed={c === color}
                aria-label={c}
                style={{ background: profileColor(c) }}
                onClick={() => setColor(c)}
              />
            ))}
          </div>
          <button type="button" class="btn-primary" disabled={name.trim() === ''} onClick={() => void add()}>
            Ekle
          </button>
        </div>
      )}
      <p class="ek-note">Şirket ya da kişi; kişisel / ticari ayrı seçilir.</p>
    </fieldset>
  );
}

import { useMemo, useState } from 'preact/hooks';
import { addOwner, ownerColors, visibleOwners } from '../../state/profiles';
import { useAppActions, useAppState } from '../../state/app-context';
import { profileColor } from '../../ui/css-values';
import { ColorChoices } from '../settings/color-choices';
import { useBusy } from './use-busy';
import { WizardHeading } from './wizard-heading';

export function ProfilesStep() {
  const { data } = useAppState();
  const { update } = useAppActions();
  const owners = useMemo(() => visibleOwners(data.portfolio), [data.portfolio]);
  const [name, setName] = useState('');
  const [color, setColor] = useState<string>(ownerColors[1]);
  const [busy, whileBusy] = useBusy();

  function add() {
    const trimmed = name.trim();
    if (trimmed === '') return;
    void whileBusy(async () => {
      const saving = update((s) => addOwner(s, { id: crypto.randomUUID(), name: trimmed, color }));
      setName('');
      await saving;
    });
  }

  return (
    <>
      <WizardHeading alt="Kendi kartların dışında şirket ya da aile kartları da tutuyorsan her birini bir profil olarak ekle. Tek başına kullanıyorsan bu adımı geç.">
        Kartların kimin adına?
      </WizardHeading>
      <ul class="sh-sahipler">
        {owners.map((owner) => (
          <li key={owner.id}>
            <i style={{ background: profileColor(owner.color) }} />
            {owner.name}
          </li>
        ))}
      </ul>
      <div class="sh-sahip-ekle">
        <input
          type="text"
          class="ek-input"
          aria-label="Profil adı"
          maxLength={40}
          placeholder="Örn. Yıldız Tekstil Ltd."
          value={name}
          onInput={(e) => setName(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              if (!busy) add();
            }
          }}
        />
        <ColorChoices chosen={color} onChoose={setColor} />
        <button type="button" class="btn-plain" disabled={name.trim() === '' || busy} onClick={add}>
          Ekle
        </button>
      </div>
    </>
  );
}

// The people one profile is shared with. The list is read when the user's
// role in the profile is known and again after every completed pass (the
// time of the last pass changes), never on other renders; an owner invites,
// changes roles and removes members here.
//
// An answer to an older load never replaces a newer one.

import { useEffect, useRef, useState } from 'preact/hooks';
import { listMembers, inviteMember, changeMemberRole, removeMember, type Member } from '../../sync/members';
import { isRole, roleLabels, type Role } from '../../sync/roles';
import { useSyncActions, useSyncRights, useSyncState } from '../../sync/sync-context';
import { failureText } from '../../text/failure-text';
import { profileColor } from '../../ui/css-values';
import { DEFAULT_INVITE_ROLE, INVITE_ROLES, MEMBER_ROLES, ROLE_DESCRIPTIONS } from './role-texts';
import { PanelError } from './panel-error';

export interface MembersPanelProps {
  /** The profile's id, which is its unit's id. */
  sahip: string;
  ad: string;
  renk: string | null;
}

export const MEMBER_STATE_TEXTS: Readonly<Record<Member['durum'], string>> = {
  etkin: 'Etkin',
  davetli: 'Davet gönderildi',
  anahtar_bekliyor: 'Giriş yaptı, anahtar bekliyor',
};

const roleLabel = (rol: string) => (isRole(rol) ? roleLabels[rol] : rol);

export function MembersPanel({ sahip, ad, renk }: MembersPanelProps) {
  const state = useSyncState();
  const rights = useSyncRights();
  const syncActions = useSyncActions();
  const { ist, durum } = state;
  const rol = rights.rolOf(sahip);
  const owner = rol === 'sahip';
  const [members, setMembers] = useState<Member[] | null>(null);
  const [hata, setHata] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [davetEposta, setDavetEposta] = useState('');
  const [davetRol, setDavetRol] = useState<Role>(DEFAULT_INVITE_ROLE);
  const [soruluyor, setSoruluyor] = useState<string | null>(null);
  const loads = useRef(0);
  const live = useRef(true);
  // The newest context, for what an action does after its call.
  const latest = useRef({ ...state, ...rights, ...syncActions });
  latest.current = { ...state, ...rights, ...syncActions };

  async function load(): Promise<void> {
    const client = latest.current.ist;
    if (client === null || latest.current.rolOf(sahip) === null) return;
    const generation = ++loads.current;
    const list = await listMembers(client, sahip);
    if (live.current && generation === loads.current) setMembers(list);
  }

  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  useEffect(() => {
    if (rol === null) {
      loads.current++;
      setMembers(null);
      return;
    }
    load().catch((failure) => {
      if (live.current) setHata(failureText(failure));
    });
  }, [rol, durum.son_esitleme, ist]);

  /** Clears the error, calls, reloads the list (also after a failed call, which may have done part of its work). */
  async function runAction(call: () => Promise<void>): Promise<boolean> {
    if (busy || ist === null) return false;
    setBusy(true);
    setHata(null);
    let failed: unknown = null;
    try {
      await call();
    } catch (failure) {
      failed = failure;
    }
    try {
      await load();
    } catch (failure) {
      failed ??= failure;
    }
    if (live.current) {
      setBusy(false);
      if (failed !== null) setHata(failureText(failed));
    }
    return failed === null;
  }

  const invite = async (e: Event) => {
    e.preventDefault();
    if (!davetEposta.includes('@')) return;
    const ok = await runAction(() => inviteMember(ist!, sahip, davetEposta, davetRol));
    if (ok && live.current) setDavetEposta('');
  };

  const changeRole = (eposta: string, next: string) => {
    if (isRole(next)) void runAction(() => changeMemberRole(ist!, sahip, eposta, next));
  };

  const remove = (eposta: string) => {
    setSoruluyor(null);
    void runAction(async () => {
      const next = await removeMember(ist!, latest.current.durum, sahip, eposta);
      // Only this unit's new key: a pass may have stored a newer state of
      // the others meanwhile.
      const now = latest.current.durum;
      await latest.current.durumuYaz({ ...now, birimler: { ...now.birimler, [sahip]: next.birimler[sahip]! } });
      void latest.current.simdiEsitle();
    });
  };

  return (
    <section class="py-bolum py-sahip">
      <header class="py-sahip-bas">
        <i class="py-nokta" style={{ background: profileColor(renk) }} />
        <h3 title={ad}>{ad}</h3>
        <span class="py-rol">{rol === null ? 'Eşitleniyor' : `Rolün: ${roleLabels[rol]}`}</span>
      </header>
      {rol !== null && members !== null && (
        <ul class="py-liste">
          {members.map((member) => (
            <li key={member.eposta}>
              <span class="py-eposta">{member.ben ? `${member.eposta} (sen)` : member.eposta}</span>
              <span class={`py-durum-etiket ${member.durum}`}>{MEMBER_STATE_TEXTS[member.durum]}</span>
              {owner && !member.ben ? (
                soruluyor === member.eposta ? (
                  <span class="py-onay" role="group" aria-label="Çıkarma onayı">
                    <span>{`${member.eposta} çıkarılsın mı?`}</span>
                    <button type="button" class="btn-plain" onClick={() => setSoruluyor(null)}>
                      Vazgeç
                    </button>
                    <button type="button" class="py-cikar" disabled={busy} onClick={() => remove(member.eposta)}>
                      Evet, çıkar
                    </button>
                  </span>
                ) : (
                  <span class="py-uye-islem">
                    <select
                      aria-label={`${member.eposta} rolü`}
                      value={member.rol}
                      disabled={busy}
                      onChange={(e) => changeRole(member.eposta, e.currentTarget.value)}
                    >
                      {MEMBER_ROLES.map((r) => (
                        <option key={r} value={r}>
                          {roleLabels[r]}
                        </option>
                      ))}
                    </select>
                    <button type="button" class="py-cikar" disabled={busy} onClick={() => setSoruluyor(member.eposta)}>
                      Çıkar
                    </button>
                  </span>
                )
              ) : (
                <span class="py-rol">{roleLabel(member.rol)}</span>
              )}
            </li>
          ))}
        </ul>
      )}
      {owner && (
        <>
          <form class="py-davet" onSubmit={invite} noValidate>
            <input
              type="email"
              autocomplete="off"
              placeholder="Davet edilecek e-posta"
              aria-label={`${ad} için davet e-postası`}
              value={davetEposta}
              onInput={(e) => setDavetEposta(e.currentTarget.value)}
            />
            <select
              aria-label="Rol"
              title={ROLE_DESCRIPTIONS[davetRol]}
              value={davetRol}
              onChange={(e) => {
                const next = e.currentTarget.value;
                if (isRole(next)) setDavetRol(next);
              }}
            >
              {INVITE_ROLES.map((r) => (
                <option key={r} value={r}>
                  {roleLabels[r]}
                </option>
              ))}
            </select>
            <button type="submit" class="btn-primary" disabled={busy || !davetEposta.includes('@')}>
              Davet et
            </button>
          </form>
          <p class="py-not">
            {`${ROLE_DESCRIPTIONS[davetRol]}. Davet ettiğin kişi Pelko'da bu e-postayla giriş yapınca, senin bir sonraki eşitlemende erişimi açılır.`}
          </p>
        </>
      )}
      <PanelError hata={hata} />
    </section>
  );
}

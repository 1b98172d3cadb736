// The notes and in-place confirmations at the top of the drawer. Names come
// from imports and from other members of a shared profile, so each text is
// put together from elements, never parsed as markup.

import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { trashDays } from '../../state/trash';
import { useFocusReturn } from './focus-return';

export function RoleNote({ ode }: { ode: boolean }) {
  return (
    <div class="ay-banner soft" role="status">
      {ode
        ? 'Bu kayıtta rolün Muhasebeci: Ödendi işaretleyebilirsin, kaydı değiştiremezsin.'
        : 'Bu kayıtta rolün Görüntüleyici: yalnız görebilirsin.'}
    </div>
  );
}

export function ArchivedNote({ onRestore }: { onRestore: (() => void) | null }) {
  return (
    <div class="ay-banner" role="status">
      <span>Arşivlendi; listelerde ve toplamlarda görünmez.</span>
      {onRestore && (
        <button type="button" class="ghost" onClick={onRestore}>
          Geri al
        </button>
      )}
    </div>
  );
}

interface ConfirmationProps {
  onCancel: () => void;
  onConfirm: () => void;
}

/** An alert dialog in the drawer's body; it takes the focus on its harmless button when shown. */
function Confirmation({
  cls,
  label,
  children,
  confirmClass,
  confirmText,
  onCancel,
  onConfirm,
}: ConfirmationProps & { cls: string; label: string; children: ComponentChildren; confirmClass: string; confirmText: string }) {
  const cancel = useRef<HTMLButtonElement>(null);
  useFocusReturn();
  useEffect(() => cancel.current?.focus(), []);
  return (
    <div class={`ay-banner ${cls}`} role="alertdialog" aria-label={label}>
      <span>{children}</span>
      <span class="ay-banner-actions">
        <button ref={cancel} type="button" class="ghost" onClick={onCancel}>
          Vazgeç
        </button>
        <button type="button" class={confirmClass} onClick={onConfirm}>
          {confirmText}
        </button>
      </span>
    </div>
  );
}

export function ArchiveConfirmation({ name, ...actions }: ConfirmationProps & { name: string }) {
  return (
    <Confirmation cls="arsiv" label="Arşivleme onayı" confirmClass="arsiv-btn" confirmText="Evet, arşivle" {...actions}>
      <b>{name}</b>
      {" arşivlensin mi? Listelerden ve toplamlardan kalkar, silinmez. Ayarlar › Arşiv'den istediğin zaman geri alabilirsin."}
    </Confirmation>
  );
}

/** `goesWith`: the names of the items that go to the trash with this one. */
export function DeleteConfirmation({ name, goesWith, ...actions }: ConfirmationProps & { name: string; goesWith: readonly string[] }) {
  return (
    <Confirmation cls="danger" label="Silme onayı" confirmClass="danger-btn" confirmText="Evet, sil" {...actions}>
      <b>{name}</b>
      {' silinsin mi?'}
      {goesWith.length > 0 && ` Birlikte gidecek: ${goesWith.join(', ')}.`}
      {' Çöp kutusuna taşınır;'}
      {` ${trashDays}`}
      {" gün içinde Ayarlar › Çöp kutusu'ndan geri alabilirsin, sonra kalıcı silinir."}
    </Confirmation>
  );
}

// The pieces every settings page is built from: the coloured row icon, the
// frame of a sub-page with its way back, and the rows themselves.

import type { ComponentChildren } from 'preact';
import { Icon } from '../../ui/icon';
import { Modal } from '../../ui/modal';

/** `renk` is one of the screen's own colours, never stored data. */
export function SettingsIcon({ ad, renk }: { ad: string; renk: string }) {
  return (
    <span class="ayr-simge" style={{ backgroundColor: renk }}>
      <Icon name={ad} size={16} />
    </span>
  );
}

export interface SettingsSubpageProps {
  baslik: string;
  onGeri: () => void;
  onClose: () => void;
  children?: ComponentChildren;
}

export function SettingsSubpage({ baslik, onGeri, onClose, children }: SettingsSubpageProps) {
  return (
    <Modal variant="sheet" title={baslik} onClose={onClose} footer={<CloseButton onClose={onClose} />}>
      <div class="ayr">
        <button type="button" class="ayr-geri" onClick={onGeri}>
          <Icon name="geri" size={16} /> Ayarlar
        </button>
        {children}
      </div>
    </Modal>
  );
}

export function CloseButton({ onClose }: { onClose: () => void }) {
  return (
    <button type="button" class="btn-plain" onClick={onClose}>
      Kapat
    </button>
  );
}

/** The title and, under it, the sub-text of a row. */
export function RowText({ baslik, alt, sinif }: { baslik: ComponentChildren; alt?: ComponentChildren; sinif?: string }) {
  return (
    <span class={sinif ? `ayr-metin ${sinif}` : 'ayr-metin'}>
      {baslik}
      {alt !== undefined && <small>{alt}</small>}
    </span>
  );
}

export interface GoRowProps {
  simge: string;
  renk: string;
  baslik: string;
  alt: ComponentChildren;
  /** Drawn between the text and the arrow (a count). */
  ek?: ComponentChildren;
  metinSinif?: string;
  onClick: () => void;
}

/** A row that leads to a page or a layer. */
export function GoRow({ simge, renk, baslik, alt, ek, metinSinif, onClick }: GoRowProps) {
  return (
    <button type="button" class="ayr-satir ayr-git" onClick={onClick}>
      <SettingsIcon ad={simge} renk={renk} />
      <RowText baslik={baslik} alt={alt} sinif={metinSinif} />
      {ek}
      <Icon name="ileri" size={16} />
    </button>
  );
}

export function Section({ baslik, children }: { baslik: string; children?: ComponentChildren }) {
  return (
    <>
      <p class="ayr-baslik">{baslik}</p>
      <div class="ayr-kutu">{children}</div>
    </>
  );
}

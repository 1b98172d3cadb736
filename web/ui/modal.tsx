// The one modal frame of the page (dialog, sheet or drawer) and the frame of
// the pay forms. While any modal is open the sidebar and the main area are
// inert (all of it but the screens kept hidden, which nothing can reach
// anyway: made inert, each would be restyled whole when next laid out) and
// the keyboard stays inside the modal; when the last one closes the
// focus goes back to where it was before the first one opened. Modals that
// replace one another in one update (one layer opening the next) count as
// one unbroken stretch: the page is never un-inerted in between. A modal
// that holds typed input not yet saved asks before any way out of it throws
// that input away (`modal-guard.ts`).
//
// The page parts turn inert in the task after the modal's first frame, and
// leave it in the task after the first frame without one: either change
// restyles every element of the page, and the frame that shows the modal
// open or gone need not wait for that. Until the page is inert nothing behind
// can be reached either: the backdrop takes every press, Tab is kept inside
// by the key handler below, and `aria-modal` keeps assistive technology to
// the modal. Until it has left inert, a key or a press releases it first (see
// `releaseSoon`): nothing the user does reaches a page still inert.

import { createContext, type ComponentChildren } from 'preact';
import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useAppNavigation } from '../state/app-context';
import { ModalGuard, useLeave, useUnsavedInput, type LeaveGuard } from './modal-guard';
import { runAfterNextFrame } from './next-frame';

export const FOCUSABLE_SELECTOR =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), summary, [tabindex]:not([tabindex="-1"])';

const PAGE_PARTS = '.window > aside, .window > main > :not(.ekran[hidden])';
const PAGE_PARTS_IN_WINDOW = ':scope > aside, :scope > main > :not(.ekran[hidden])';

let openModalCount = 0;
let focusToRestore: HTMLElement | null = null;
let lastFocusOutside: HTMLElement | null = null;
/** Calls off the page's coming release (see `releaseSoon`); null when none is coming. */
let cancelRelease: (() => void) | null = null;
/** Mounted modal sections, oldest first; only the newest keeps Tab inside itself. */
const mounted: HTMLElement[] = [];

if (typeof document !== 'undefined') {
  document.addEventListener('focusin', (e) => {
    const target = e.target;
    if (target instanceof HTMLElement && !target.closest('.modal-backdrop')) lastFocusOutside = target;
  });
}

/**
 * Rendered at all: an element inside a hidden section has no boxes.
 * `checkVisibility` answers from style alone; counting boxes would lay out
 * the whole page on every open and every Tab.
 */
function displayed(element: Element): boolean {
  if (typeof element.checkVisibility === 'function') return element.checkVisibility();
  return element.getClientRects().length > 0;
}

function tabStops(section: HTMLElement): HTMLElement[] {
  return [...section.querySelectorAll<HTMLElement>(FOCUSABLE_SELECTOR)].filter(displayed);
}

/** Keeps Tab and Shift+Tab on the modal's displayed controls, wrapping at either end. */
function keepTabInside(section: HTMLElement, e: KeyboardEvent): void {
  const stops = tabStops(section);
  const first = stops[0];
  const last = stops[stops.length - 1];
  if (!first || !last) return;
  const active = document.activeElement;
  const outside = !section.contains(active);
  if (e.shiftKey) {
    if (outside || active === first || active === section) {
      e.preventDefault();
      last.focus();
    }
  } else if (outside || active === last) {
    e.preventDefault();
    first.focus();
  }
}

// Takes the page parts out of inert and gives the focus back to where it was
// before the first modal opened, unless it has gone elsewhere meanwhile.
function releasePage(parts: readonly HTMLElement[]): void {
  for (const part of parts) part.removeAttribute('inert');
  const back = focusToRestore;
  focusToRestore = null;
  // Only a focus that left with the modal goes back: one moved elsewhere
  // since stays where it went.
  const focusLeft = document.activeElement === null || document.activeElement === document.body;
  if (back?.isConnected && focusLeft) back.focus();
}

// Releases the page once the frame without the modal is drawn, or at once
// when a key or a press comes first: the handlers of that key (Ctrl+K into the
// search box) and the press then find the page as it will stay. Listening in
// the capture phase on the window, ahead of every other handler.
function releaseSoon(parts: readonly HTMLElement[]): void {
  const release = () => {
    cancel();
    releasePage(parts);
  };
  const stopFrame = runAfterNextFrame(release);
  const cancel = () => {
    stopFrame();
    window.removeEventListener('keydown', release, true);
    window.removeEventListener('pointerdown', release, true);
    cancelRelease = null;
  };
  window.addEventListener('keydown', release, true);
  window.addEventListener('pointerdown', release, true);
  cancelRelease = cancel;
}

/**
 * True below a modal drawn unseen and taken away in the same task (to have
 * the browser set up its style, fonts and images before its first real
 * opening): such a modal takes no focus, makes nothing inert and heeds no key.
 */
export const DrawnUnseen = createContext(false);

export type ModalVariant = 'dialog' | 'sheet' | 'drawer';

export interface ModalProps {
  variant?: ModalVariant;
  title: string;
  onClose: () => void;
  footer?: ComponentChildren;
  children?: ComponentChildren;
  /**
   * The modal holds typed input not yet saved: every way of closing it asks
   * first. A form inside it may say so itself (`useUnsavedInput`).
   */
  dirty?: boolean;
}

export function Modal({ variant = 'dialog', title, onClose, footer, children, dirty = false }: ModalProps) {
  const section = useRef<HTMLElement>(null);
  // The way out waiting for the user's answer, while asked.
  const [asking, setAsking] = useState<(() => void) | null>(null);
  const askingRef = useRef(asking);
  askingRef.current = asking;
  const keepEditing = useRef<HTMLButtonElement>(null);
  // Where the focus was when the question came: "Düzenlemeye dön" takes it back there.
  const focusBeforeAsking = useRef<HTMLElement | null>(null);
  useEffect(() => {
    if (asking) keepEditing.current?.focus();
  }, [asking]);
  // Escape must reach the close action of the latest render.
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const dirtyRef = useRef(dirty);
  dirtyRef.current = dirty;
  const unseen = useContext(DrawnUnseen);
  const unsavedHolders = useRef(new Set<object>());
  const guard = useMemo<LeaveGuard>(
    () => ({
      mark(holder, unsaved) {
        if (unsaved) unsavedHolders.current.add(holder);
        else unsavedHolders.current.delete(holder);
      },
      leave(leave) {
        if (!dirtyRef.current && unsavedHolders.current.size === 0) {
          leave();
          return;
        }
        const active = document.activeElement;
        focusBeforeAsking.current = active instanceof HTMLElement && section.current?.contains(active) ? active : null;
        setAsking(() => leave);
      },
    }),
    [],
  );
  const requestClose = () => guard.leave(() => closeRef.current());
  const keepOn = () => {
    setAsking(null);
    const back = focusBeforeAsking.current;
    focusBeforeAsking.current = null;
    if (back?.isConnected) back.focus();
  };
  const keepOnRef = useRef(keepOn);
  keepOnRef.current = keepOn;
  const requestCloseRef = useRef(requestClose);
  requestCloseRef.current = requestClose;

  useLayoutEffect(() => {
    if (unseen) return;
    const own = section.current!;
    if (cancelRelease) {
      // Opened before the page left inert after the last one: it stays
      // inert, and the focus goes back where that one's would have gone.
      cancelRelease();
    } else if (openModalCount === 0) {
      focusToRestore = lastFocusOutside;
    }
    openModalCount += 1;
    mounted.push(own);

    // The header's close button and the footer are never the first stop; a
    // control that is not displayed cannot take the focus.
    if (!own.contains(document.activeElement)) {
      const body = own.querySelector('.modal-body');
      const firstField = body ? [...body.querySelectorAll<HTMLElement>(FOCUSABLE_SELECTOR)].find(displayed) : undefined;
      (firstField ?? own).focus();
    }

    // The parts of the modal's own window: the page may be built apart from
    // the document (app/start-picture.ts), with another window in its place.
    const page = own.closest('.window');
    const madeInert = [...(page ?? document).querySelectorAll<HTMLElement>(page ? PAGE_PARTS_IN_WINDOW : PAGE_PARTS)];
    const stopInert = runAfterNextFrame(() => {
      // Still inert where this modal took another's place in one update.
      for (const part of madeInert) if (!part.hasAttribute('inert')) part.setAttribute('inert', '');
    });

    const onKey = (e: KeyboardEvent) => {
      // Escape answers an open question as "Düzenlemeye dön": it never throws input away.
      if (e.key === 'Escape') (askingRef.current ? keepOnRef.current : requestCloseRef.current)();
      else if (e.key === 'Tab' && mounted[mounted.length - 1] === own) keepTabInside(own, e);
    };
    window.addEventListener('keydown', onKey);

    return () => {
      stopInert();
      window.removeEventListener('keydown', onKey);
      mounted.splice(mounted.indexOf(own), 1);
      openModalCount -= 1;
      // Once the update that closed this modal is done: a modal it drew in
      // its place has counted itself by then.
      queueMicrotask(() => {
        if (openModalCount === 0 && !cancelRelease) releaseSoon(madeInert);
      });
    };
  }, []);

  // A stray click beside a half-filled form must not throw the input away.
  const onBackdropPress = (e: PointerEvent) => {
    if (e.target === e.currentTarget) requestClose();
  };

  const leaveAnyway = () => {
    const leave = asking;
    setAsking(null);
    leave?.();
  };

  return (
    <div class="modal-backdrop" onPointerDown={onBackdropPress}>
      <section ref={section} class={`modal ${variant}`} role="dialog" aria-modal="true" aria-label={title} tabIndex={-1}>
        <header class="modal-head">
          <h2>{title}</h2>
          <button type="button" class="modal-x" aria-label="Kapat" onClick={requestClose}>
            ×
          </button>
        </header>
        {asking && (
          <div class="modal-confirm" role="alertdialog" aria-label="Kapatma onayı">
            <span>Girdiklerin kaydedilmedi. Kapatırsan kaybolur.</span>
            <span class="modal-confirm-actions">
              <button type="button" class="btn-plain" onClick={keepOn} ref={keepEditing}>
                Düzenlemeye dön
              </button>
              <button type="button" class="btn-primary" onClick={leaveAnyway}>
                Kapat
              </button>
            </span>
          </div>
        )}
        <ModalGuard.Provider value={guard}>
          {/* A tab stop of its own, so that a body without controls still scrolls by keyboard. */}
          <div class="modal-body" tabIndex={0}>
            {children}
          </div>
          {footer !== undefined && <footer class="modal-foot">{footer}</footer>}
        </ModalGuard.Provider>
      </section>
    </div>
  );
}

/** "Vazgeç": out of the modal around it, asking first while typed input would be lost. */
export function CancelButton({ onCancel }: { onCancel: () => void }) {
  const leave = useLeave();
  return (
    <button type="button" class="btn-plain" onClick={() => leave(onCancel)}>
      Vazgeç
    </button>
  );
}

export interface QuickFormFrameProps {
  title: string;
  /** Present when the form is shown inside the quick sheet. */
  gomulu?: { onGeri: () => void };
  footer?: ComponentChildren;
  children?: ComponentChildren;
  /** The form holds typed input not yet saved: leaving it asks first. */
  dirty?: boolean;
}

/** A pay form's frame: its own dialog, or a page of the quick sheet with a way back to the list. */
export function QuickFormFrame({ title, gomulu, footer, children, dirty = false }: QuickFormFrameProps) {
  const { close } = useAppNavigation();
  // Inside the quick sheet, the sheet's modal is the one to ask.
  useUnsavedInput(gomulu !== undefined && dirty);
  const leave = useLeave();
  if (gomulu) {
    return (
      <div class="hz-form">
        <button type="button" class="hz-geri" onClick={() => leave(gomulu.onGeri)}>
          ← Listeye dön
        </button>
        {children}
        {footer !== undefined && <div class="hz-form-alt">{footer}</div>}
      </div>
    );
  }
  return (
    <Modal title={title} onClose={close} footer={footer} dirty={dirty}>
      {children}
    </Modal>
  );
}

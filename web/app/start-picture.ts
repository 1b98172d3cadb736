// The start screen as last drawn, shown while the page starts. Today's
// figures depend only on the vault's records, the day and the program, and
// the window around them on a few preferences: the page keeps the window as
// it drew it at the start (Today shown, all profiles, nothing open), in the
// vault as a local value, under the records' version, the day, the build
// and those preferences. At the next start, as soon as the vault answers,
// the picture is drawn when all of them are still the same, so it shows
// what the page is about to draw. It takes no input and is hidden from
// assistive technology; the page is built meanwhile out of the document,
// and takes its place once Today is drawn whole.
//
// A picture is kept only while sync is off: a pass at the start can change
// what the window shows, and the rights it reads are not the records'.

import type { IsoDate } from '../engine';
import { todayInIstanbul } from '../state/today-in-istanbul';
import { localKeys, readLocal } from '../storage/local-keys';
import { readSetupProgress } from '../storage/setup-progress';
import { storedTheme } from '../storage/stored-theme';
import type { OpeningAnswer } from '../storage/vault-opening';
import { drawPicture, takePicture, type PictureNode } from '../ui/dom-picture';

declare const __PELKO_BUILD__: string | undefined;

/** The local value the picture is kept as. */
export const startPictureKey = 'acilis.ekran';

const syncStateKey = 'esitleme.durum';

/** What a kept picture was drawn from, besides the records' version. */
interface PictureInputs {
  /** The day. */
  gun: IsoDate;
  /** The build of the page. */
  program: string;
  /** The preferences the window shows, as read: theme, sidebar, setup progress, suggestions put off and closed. */
  tercihler: string;
}

export interface StartPicture extends PictureInputs {
  /** The records' version. */
  surum: string;
  /** The window. */
  ekran: PictureNode;
}

/** The build of the page (a page served by the development server has none of its own). */
export const programName = typeof __PELKO_BUILD__ === 'string' ? __PELKO_BUILD__ : 'gelistirme';

function currentInputs(now: Date = new Date()): PictureInputs {
  return {
    gun: todayInIstanbul(now),
    program: programName,
    tercihler: JSON.stringify([
      storedTheme(),
      readLocal(localKeys.kenarDar) === '1',
      readSetupProgress(),
      readLocal(localKeys.oneriSonra),
      readLocal(localKeys.oneriKapali),
    ]),
  };
}

/** The picture to draw for these records now, or null when none was kept for them. */
export function pictureFor(answer: OpeningAnswer, now: Date = new Date()): StartPicture | null {
  let picture: unknown = null;
  for (const row of answer.local) {
    if (row.id === syncStateKey && syncIsOn(row.data?.['v'])) return null;
    if (row.id === startPictureKey) picture = row.data?.['v'];
  }
  if (!isPicture(picture) || picture.surum !== answer.version) return null;
  const inputs = currentInputs(now);
  if (picture.gun !== inputs.gun || picture.program !== inputs.program || picture.tercihler !== inputs.tercihler) return null;
  return picture;
}

function syncIsOn(state: unknown): boolean {
  return typeof state === 'object' && state !== null && (state as { acik?: unknown }).acik === true;
}

function isPicture(value: unknown): value is StartPicture {
  if (typeof value !== 'object' || value === null) return false;
  const p = value as Record<string, unknown>;
  return ['surum', 'gun', 'program', 'tercihler'].every((k) => typeof p[k] === 'string') && Array.isArray(p['ekran']);
}

const PICTURE_ID = 'acilis';

// The page's root while the picture stands in its place, out of the document.
let rootApart: HTMLElement | null = null;

/** The element the page is drawn into: out of the document while a start picture is shown. */
export function pageRoot(): HTMLElement | null {
  return rootApart ?? document.getElementById('root');
}

/**
 * Draws the picture kept for these records, if there is one, in place of the
 * page's root until endStartPicture(): the page is built meanwhile in its
 * root, out of the document, where it is neither drawn nor found by what
 * looks for the window. True when it drew one.
 */
export function showStartPicture(answer: OpeningAnswer): boolean {
  const picture = pictureFor(answer);
  const root = document.getElementById('root');
  if (!picture || !root) return false;
  const window = drawPicture(picture.ekran, document);
  if (!window) return false;
  const holder = document.createElement('div');
  holder.id = PICTURE_ID;
  holder.inert = true;
  holder.setAttribute('aria-hidden', 'true');
  holder.appendChild(window);
  root.replaceWith(holder);
  rootApart = root;
  return true;
}

/** The page takes the picture's place; nothing happens when none is shown. */
export function endStartPicture(): void {
  const holder = document.getElementById(PICTURE_ID);
  if (!holder || !rootApart) return;
  holder.replaceWith(rootApart);
  rootApart = null;
}

/**
 * The window as the start draws it: the sidebar and the main area with the
 * shown screen only (the hidden screens and the layers left out).
 */
export function takeWindowPicture(window: Element): PictureNode {
  return takePicture(window, (element) =>
    element.parentElement === window
      ? element.localName !== 'aside' && element.localName !== 'main'
      : element.classList.contains('ekran') && element.hasAttribute('hidden'),
  );
}

/** The picture of `window` drawn from `state`, for the version its records get. */
export function startPicture(window: Element): (version: string) => StartPicture {
  const ekran = takeWindowPicture(window);
  const inputs = currentInputs();
  return (surum) => ({ surum, ...inputs, ekran });
}

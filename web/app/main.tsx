// The page's first script, kept small: it applies the stored theme and the
// look the window's paint path asks for, starts opening the vault, then loads
// the page. The page's chunk is on its way meanwhile (a modulepreload link of
// index.html): it is evaluated once the vault's first answer is in, so that
// answer is not held back by it. When the vault answers with records a start
// picture was kept for, the picture is drawn at once (start-picture.ts), and
// the page is evaluated once it is on the screen, while the records are on
// their way.

import { applyPaintPath } from '../storage/paint-path';
import { applyTheme, storedTheme } from '../storage/stored-theme';
import { openVaultAhead } from '../storage/vault-opening';
import { nextFrameDrawn } from '../ui/next-frame';
import { showStartPicture } from './start-picture';

applyTheme(storedTheme());
// Set on the root, outside the window a start picture keeps: a picture kept
// on one path is drawn in the look of the path it is shown on.
applyPaintPath(location.search, document.documentElement);
void openVaultAhead((answer) => (showStartPicture(answer) ? nextFrameDrawn() : undefined)).then(() => import('./start-page'));

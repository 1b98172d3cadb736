// The page's first script, kept small: it starts opening the vault, then loads
// the page. The page's chunk is already on its way (a modulepreload link of
// index.html), so the vault's answer and the page's download and compilation
// run side by side instead of one after the other.

import { openVaultAhead } from '../storage/vault-opening';

openVaultAhead();
void import('./start-page');

// What each role may do, in the words the sharing sheet shows, and the roles
// an owner can invite with.

import type { Role } from '../../sync/roles';

export const ROLE_DESCRIPTIONS: Readonly<Record<Role, string>> = {
  sahip: 'Her şey; üye davet eder ve çıkarır',
  duzenleyici: 'Kayıt ekler ve değiştirir, ekstre girer, ödendi işaretler',
  goruntuleyici: 'Yalnız görür',
  muhasebeci: 'Görür, ödendi işaretler; kayıt değiştiremez',
};

export const INVITE_ROLES: readonly Role[] = ['duzenleyici', 'goruntuleyici', 'muhasebeci'];

export const DEFAULT_INVITE_ROLE: Role = 'muhasebeci';

/** Every role a member's role can be changed to: the owner first, then the invite roles. */
export const MEMBER_ROLES: readonly Role[] = ['sahip', ...INVITE_ROLES];

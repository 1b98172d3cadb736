// The JSON export of the application's older edition: its profiles and cards
// become profiles and cards here; its transaction log is only counted.
//
// Nothing of the file is taken as it comes. Ids become record ids and parts
// of item keys, so an id outside letters, digits, "_" and "-" (or longer
// than 64) is replaced by a name-based UUID of itself: a second import of the
// same file finds the same cards. Days must be whole days of a month,
// amounts finite and not negative, names texts (cut to 40 characters),
// colours "#RRGGBB". All look-ups by id go through Map and Set, so an id such
// as "__proto__" is an id like any other.

import { uuidV5, type CardEntry, type IsoDate, type Money, type Owner } from '../engine';
import { addCard, datedAsAdded } from '../state/item-builders';
import { findCard, replaceAt, setCardBalance } from '../state/mutations';
import { addOwner, defaultOwner, ownerColors, ownerIdOf, setItemOwner } from '../state/profiles';
import type { AppState } from '../state/store';
import type { LegacyCounts } from './result-texts';
import { resolveBank } from './resolve-bank';
import { bankGradient, bankGradients } from '../state/label-gradients';

/** The older export: recognised by `cards` being a list; every other member may be missing or anything. */
export interface LegacyExport {
  cards: unknown[];
  owners?: unknown;
  transactions_count?: unknown;
}

export const LEGACY_NETWORKS: ReadonlyMap<string, string> = new Map([
  ['visa', 'visa'],
  ['master', 'mastercard'],
  ['troy', 'troy'],
  ['amex', 'amex'],
]);

/** The namespace of the UUIDs that stand in for ids the portfolio cannot keep. Part of the import's behaviour: never change it. */
export const LEGACY_ID_NAMESPACE = '3f0c6a52-8e1d-5b47-9a2c-71d4e08b6c15';

const SAFE_ID = /^[A-Za-z0-9_-]{1,64}$/;
const COLOUR = /^#[0-9A-Fa-f]{6}$/;
const TEXT_LIMIT = 40;

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === 'object' && value !== null && !Array.isArray(value);

export function isLegacyExport(value: unknown): value is LegacyExport {
  return isObject(value) && Array.isArray(value['cards']);
}

/** Lira to kuruş: a number, or a text with a decimal comma; null for anything else, negative or too large. */
export function legacyAmountToMinor(value: unknown): Money | null {
  let lira: number;
  if (typeof value === 'number') lira = value;
  else if (typeof value === 'string' && value.trim() !== '') lira = Number(value.replace(',', '.'));
  else return null;
  if (!Number.isFinite(lira)) return null;
  // toPrecision drops the binary noise of the product (1.005 × 100 is 100.4999…).
  const minor = Math.round(Number((lira * 100).toPrecision(15)));
  if (minor < 0 || !Number.isSafeInteger(minor)) return null;
  return minor === 0 ? 0 : minor;
}

export function legacyId(value: unknown): string | null {
  const text = typeof value === 'number' && Number.isSafeInteger(value) ? String(value) : value;
  if (typeof text !== 'string' || text === '') return null;
  return SAFE_ID.test(text) ? text : uuidV5(text, LEGACY_ID_NAMESPACE);
}

function legacyText(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = Array.from(value.trim()).slice(0, TEXT_LIMIT).join('').trim();
  return text === '' ? null : text;
}

function legacyDay(value: unknown): number | null {
  const day = typeof value === 'string' && /^\d{1,2}$/.test(value) ? Number(value) : value;
  return typeof day === 'number' && Number.isInteger(day) && day >= 1 && day <= 31 ? day : null;
}

function legacyColour(value: unknown): string | null {
  return typeof value === 'string' && COLOUR.test(value) ? value : null;
}

function legacyLast4(value: unknown): string | null {
  const text = typeof value === 'number' ? String(value) : value;
  return typeof text === 'string' && /^\d{4}$/.test(text) ? text : null;
}

/** The export's transaction count, else 0. */
export function legacyTransactionCount(exp: LegacyExport): number {
  const count = exp.transactions_count;
  return typeof count === 'number' && Number.isSafeInteger(count) && count > 0 ? count : 0;
}

export function legacyOwnerList(exp: LegacyExport): unknown[] {
  return Array.isArray(exp.owners) ? exp.owners : [];
}

interface LegacyOwner {
  id: string | null;
  name: string | null;
  color: string | null;
  type: unknown;
  /** Position in the export's owner list. */
  position: number;
}

interface LegacyCard {
  id: string;
  bank: string | null;
  nickname: string | null;
  statement_day: number | null;
  due_day: number | null;
  limit: Money | null;
  current_debt: Money | null;
  last4: string | null;
  parent: string | null;
  network: string | null;
  inactive: boolean;
  owner: string | null;
}

function readOwner(raw: unknown, position: number): LegacyOwner | null {
  if (!isObject(raw)) return null;
  return { id: legacyId(raw['id']), name: legacyText(raw['name']), color: legacyColour(raw['color']), type: raw['owner_type'], position };
}

function readCard(raw: unknown): LegacyCard | null {
  if (!isObject(raw)) return null;
  const id = legacyId(raw['id']);
  if (id === null) return null;
  const network = raw['network'];
  return {
    id,
    bank: legacyText(raw['bank']),
    nickname: legacyText(raw['nickname']),
    statement_day: legacyDay(raw['statement_day']),
    due_day: legacyDay(raw['due_day']),
    limit: legacyAmountToMinor(raw['limit_amount']),
    current_debt: legacyAmountToMinor(raw['current_debt']),
    last4: legacyLast4(raw['last4']),
    parent: legacyId(raw['parent_card_id']),
    network: typeof network === 'string' ? (LEGACY_NETWORKS.get(network) ?? null) : null,
    inactive: raw['is_active'] === false,
    owner: legacyId(raw['owner_id']),
  };
}

function lastBalance(entry: CardEntry): Money | null {
  let last: { as_of: IsoDate; amount: Money } | null = null;
  for (const s of entry.account.balance_snapshots ?? []) if (last === null || s.as_of >= last.as_of) last = s;
  return last?.amount ?? null;
}

function markInactive(state: AppState, cardId: string): AppState {
  const found = findCard(state.portfolio, cardId);
  if (!found) return state;
  const [index, entry] = found;
  const cards = replaceAt(state.portfolio.cards!, index, { ...entry, account: { ...entry.account, inactive: true } });
  return { ...state, portfolio: { ...state.portfolio, cards } };
}

const profileIds = (state: AppState): Set<string> => new Set((state.portfolio.owners ?? []).map((o) => o.id));

export interface LegacyImport extends LegacyCounts {
  state: AppState;
}

export function importLegacyJson(state: AppState, exp: LegacyExport, today: IsoDate): LegacyImport {
  const counts: LegacyCounts = { sahip: 0, kart: 0, guncellenen: 0, atlanan: 0, anaKartsiz: 0, hareket: legacyTransactionCount(exp) };
  const owners = legacyOwnerList(exp).flatMap((raw, position) => readOwner(raw, position) ?? []);
  const cards: LegacyCard[] = [];
  for (const raw of exp.cards) {
    const card = readCard(raw);
    if (card) cards.push(card);
    else counts.atlanan += 1;
  }
  const knownBefore = new Set((state.portfolio.cards ?? []).map((c) => c.account.source_id));
  let next = state;

  // Profiles. The export owner id → the profile its cards go to.
  const profileOf = new Map<string, string>();
  let merged: LegacyOwner | undefined;
  if (!state.portfolio.owners?.length) {
    merged = owners.find((o) => o.type === 'personal');
    if (merged) {
      const profile: Owner = { id: defaultOwner.id, name: merged.name ?? defaultOwner.name, color: merged.color ?? defaultOwner.color };
      next = { ...next, portfolio: { ...next.portfolio, owners: [profile] } };
      if (merged.id !== null) profileOf.set(merged.id, defaultOwner.id);
      counts.sahip += 1;
    }
  }
  const business = new Set(owners.flatMap((o) => (o.type === 'business' && o.id !== null ? [o.id] : [])));
  for (const owner of owners) {
    if (owner === merged || owner.id === null || profileOf.has(owner.id)) continue;
    if (profileIds(next).has(owner.id)) {
      profileOf.set(owner.id, owner.id);
      continue;
    }
    // An owner merged into another profile by an earlier import of this
    // export: its cards are known, and it stays where they are.
    const knownCard = cards.find((c) => c.owner === owner.id && knownBefore.has(c.id));
    if (knownCard) {
      profileOf.set(owner.id, ownerIdOf(state.portfolio, knownCard.id));
      continue;
    }
    const color = owner.color ?? ownerColors[(owner.position + 1) % ownerColors.length]!;
    next = addOwner(next, { id: owner.id, name: owner.name ?? 'Profil', color });
    profileOf.set(owner.id, owner.id);
    counts.sahip += 1;
  }
  const profiles = profileIds(next);

  // Cards: main cards first, so that a supplementary card finds its main card.
  const sorted = [...cards.filter((c) => c.parent === null), ...cards.filter((c) => c.parent !== null)];
  const cardIds = new Set(knownBefore);
  sorted.forEach((card, position) => {
    const main = card.parent === null;
    if (knownBefore.has(card.id)) {
      const entry = findCard(next.portfolio, card.id)?.[1];
      if (main && entry && card.current_debt !== null && card.current_debt !== lastBalance(entry)) {
        next = setCardBalance(next, card.id, today, card.current_debt, today);
        counts.guncellenen += 1;
      }
      return;
    }
    // The same id twice in one file is one card.
    if (cardIds.has(card.id)) return;
    if (card.statement_day === null || card.due_day === null) {
      counts.atlanan += 1;
      return;
    }
    if (!main && !cardIds.has(card.parent!)) {
      counts.anaKartsiz += 1;
      return;
    }
    const banka = resolveBank(card.bank);
    next = addCard(next, {
      id: card.id,
      banka,
      name: card.nickname ?? banka.chip,
      statement_day: card.statement_day,
      due_rule: 'fixed_day',
      due_value: card.due_day,
      limit: main ? card.limit : null,
      last4: card.last4,
      rate_bp: null,
      min_payment_bp: null,
      parent_card_id: card.parent,
      tax_profile: card.owner !== null && business.has(card.owner) ? 'commercial' : 'individual',
      program: null,
      network: card.network,
      gradient: bankGradient(banka.id) ?? bankGradients[position % bankGradients.length]!.css,
    });
    next = datedAsAdded(next, card.id, today);
    if (card.inactive) next = markInactive(next, card.id);
    if (main && card.current_debt !== null) next = setCardBalance(next, card.id, today, card.current_debt, today);
    if (card.owner !== null) {
      // An owner id that names no profile leaves the card with the first profile.
      const profile = profileOf.get(card.owner) ?? card.owner;
      if (profiles.has(profile)) next = setItemOwner(next, card.id, profile);
    }
    cardIds.add(card.id);
    counts.kart += 1;
  });
  return { state: next, ...counts };
}

// The search box: every card, item and transaction as a search entry, and
// the entries that match a query, best first, by group.

import type { ActiveState, Shown } from '../state/shown-state';
import { bankChip, foldTurkish, type AppContext, type Unit } from '../engine';
import { debtUnitText } from './item-info';
import { ownerNameOf } from '../state/profiles';
import { selector, selectorInSteps, type Steps } from '../state/selector';
import { ownersOf } from './figures/portfolio-inputs';
import { overviewModel } from './overview';
import { transactionsInSteps } from './transactions';


/** The folded query's words; none for a blank query. */
export function queryWords(query: string): string[] {
  return foldTurkish(query).split(' ').filter((word) => word !== '');
}

/** Whether the folded text holds every word. */
export function holdsEvery(text: string, words: readonly string[]): boolean {
  for (const word of words) if (!text.includes(word)) return false;
  return true;
}

export type SearchGroupId = 'kart' | 'hesap' | 'kredi' | 'taksit' | 'cek' | 'kisi' | 'duzenli' | 'hareket';

/** The result groups in display order. */
export const searchGroups: readonly { id: SearchGroupId; title: string }[] = Object.freeze([
  { id: 'kart', title: 'Kartlar' },
  { id: 'hesap', title: 'Hesaplar (KMH)' },
  { id: 'kredi', title: 'Krediler' },
  { id: 'taksit', title: 'Taksitler' },
  { id: 'cek', title: 'Çek / Senet' },
  { id: 'kisi', title: 'Kişiye borç' },
  { id: 'duzenli', title: 'Düzenli ödemeler' },
  { id: 'hareket', title: 'Hareketler' },
]);

export interface SearchEntry {
  key: string;
  ref: string;
  group: SearchGroupId;
  title: string;
  subtitle: string;
  amount: string | null;
  foldedTitle: string;
  searchText: string;
}

/**
 * `foldTurkish`, keeping what it gave: a build folds the same names, kinds
 * and days again and again. A folder kept for longer holds at most `kept`
 * texts, and starts over past them.
 */
export function folder(kept = Infinity): (text: string) => string {
  const folded = new Map<string, string>();
  return (text) => {
    let result = folded.get(text);
    if (result === undefined) {
      result = foldTurkish(text);
      if (folded.size >= kept) folded.clear();
      folded.set(text, result);
    }
    return result;
  };
}

/**
 * The texts joined by blanks and folded: the same as folding the joined text,
 * since folding works letter by letter and only blanks join the words.
 */
export function foldedJoin(texts: readonly string[], fold: (text: string) => string = foldTurkish): string {
  let joined = '';
  for (const text of texts) {
    const folded = fold(text);
    if (folded !== '') joined = joined === '' ? folded : `${joined} ${folded}`;
  }
  return joined;
}

function entry(
  fold: (text: string) => string,
  key: string,
  ref: string,
  group: SearchGroupId,
  title: string,
  subtitle: string,
  amount: string | null,
  extra: readonly (string | null | undefined)[],
): SearchEntry {
  const words = [title, subtitle, ...extra].filter((word): word is string => !!word);
  return { key, ref, group, title, subtitle, amount, foldedTitle: fold(title), searchText: foldedJoin(words, fold) };
}

/** The words a debt in each unit is found by, besides its amounts. */
const UNIT_WORDS: Readonly<Record<Unit, readonly string[]>> = {
  TRY: ['lira', 'TL'],
  USD: ['dolar', 'USD'],
  EUR: ['euro', 'avro', 'EUR'],
  XAU_G: ['altın', 'gram altın'],
};

const joined = (...parts: (string | null | undefined)[]) => parts.filter((part) => !!part).join(' · ');

function buildItemEntries(state: ActiveState, context: AppContext): SearchEntry[] {
  const { portfolio, labels } = state;
  const owners = ownersOf(portfolio);
  const model = overviewModel(state, context);
  const fold = folder();
  const entries: SearchEntry[] = [];
  for (const row of model.cards) {
    const label = row.label;
    const program = label?.program;
    const title = program && !fold(row.name).includes(fold(program)) ? `${row.name} · ${program}` : row.name;
    const chip = bankChip(label, '');
    const subtitle = joined(chip !== row.name ? chip : null, label?.last4 ? `•••• ${label.last4}` : null, row.owner);
    entries.push(
      entry(fold, `kart:${row.ref}`, row.ref, 'kart', title, subtitle, /[0-9]/.test(row.amount) ? row.amount : null, [
        'kart',
        label?.bank,
        label?.bank_id,
        label?.network,
        program,
        label?.last4,
        row.due ? `son odeme ${row.due}` : null,
      ]),
    );
  }
  const debts = new Map((portfolio.personal_debts ?? []).map((entry) => [entry.debt.id, entry.debt]));
  for (const group of model.groups) {
    for (const row of group.rows) {
      const label = labels.get(row.ref);
      // A debt to a person is found by its unit's names and by the amount it was lent at, however much is paid.
      const debt = group.id === 'kisi' ? debts.get(row.ref) : undefined;
      entries.push(
        entry(fold, `${group.id}:${row.ref}`, row.ref, group.id, row.name, joined(row.sub, ownerNameOf(portfolio, row.ref, owners)), row.amount, [
          label?.category,
          label?.bank,
          label?.last4,
          row.tag,
          group.title,
          ...(debt ? [debtUnitText(debt.principal, debt.unit), ...UNIT_WORDS[debt.unit]] : []),
        ]),
      );
    }
  }
  return entries;
}

// Entries folded between two steps.
const ENTRIES_PER_STEP = 250;

function* transactionEntriesInSteps(state: ActiveState, context: AppContext): Steps<SearchEntry[]> {
  const rows = yield* transactionsInSteps(state, context);
  const fold = folder();
  const entries: SearchEntry[] = [];
  for (const t of rows) {
    entries.push(entry(fold, `hareket:${t.id}`, t.ref, 'hareket', `${t.name}: ${t.label}`, t.dateText, t.amount, [t.date]));
    if (entries.length % ENTRIES_PER_STEP === 0) yield;
  }
  return entries;
}

// Each built once per state and day and shared by every search of it.
/** The entries of the cards and items. */
export const searchItemIndex = selector('search entries of the items', {
  inputs: (state: ActiveState, context: AppContext) => [state, context.today, context.rules] as const,
  compute: ([state, today, rules]) => buildItemEntries(state, { today, rules }),
});
/**
 * Every entry of the state: the cards and items, then the transactions. The
 * transactions are by far the most, and the slowest to index, so the search
 * box builds the whole index a piece at a time (`searchIndex.steps`).
 */
export const searchIndex = selectorInSteps('search entries', {
  inputs: (state: ActiveState, context: AppContext) => [state, context.today, context.rules] as const,
  compute: function* ([state, today, rules]): Steps<SearchEntry[]> {
    const context = { today, rules };
    const items = searchItemIndex(state, context);
    yield;
    return [...items, ...(yield* transactionEntriesInSteps(state, context))];
  },
});

export interface SearchResultGroup {
  group: SearchGroupId;
  title: string;
  results: SearchEntry[];
}

const QUERY_STARTS_TITLE = 100;
const WORD_STARTS_TITLE_WORD = 20;

/** The highest score `searchScore` gives for these words. */
const highestScore = (words: readonly string[]) => QUERY_STARTS_TITLE + WORD_STARTS_TITLE_WORD * words.length;

/**
 * A title that starts with the whole query comes first; then each word
 * scores by where it is found: at the start of a word of the title, inside
 * the title, or at the start of a word of the other texts.
 */
export function searchScore(entry: SearchEntry, query: string, words: readonly string[]): number {
  const title = entry.foldedTitle;
  let score = title.startsWith(query) ? QUERY_STARTS_TITLE : 0;
  for (const word of words) {
    if (title.startsWith(word) || title.includes(` ${word}`)) score += WORD_STARTS_TITLE_WORD;
    else if (title.includes(word)) score += 10;
    else if (entry.searchText.startsWith(word) || entry.searchText.includes(` ${word}`)) score += 5;
  }
  return score;
}

interface Match {
  e: SearchEntry;
  index: number;
  score: number;
}

// Best first; of equal scores the one met first.
const byScore = (a: Match, b: Match) => b.score - a.score || a.index - b.index;

/** Puts the match among the list's best `limit`, kept in order. */
function keepBest(best: Match[], match: Match, limit: number): void {
  if (limit <= 0 || (best.length === limit && byScore(match, best[limit - 1]!) >= 0)) return;
  let at = best.length;
  while (at > 0 && byScore(match, best[at - 1]!) < 0) at--;
  best.splice(at, 0, match);
  if (best.length > limit) best.pop();
}

/** The transactions group shows at most `limit` entries; a blank query finds nothing. */
export function searchResults(entries: readonly SearchEntry[], query: string, limit = 6): SearchResultGroup[] {
  const folded = foldTurkish(query);
  const words = queryWords(query);
  if (words.length === 0) return [];
  // One pass over the entries; only the matches are scored, each in its
  // group. The transactions keep only their best few as they come, and once
  // those all have the highest score there is, no later one can take a place.
  const highest = highestScore(words);
  const matches = new Map<SearchGroupId, Match[]>();
  let transactionsFull = false;
  for (let index = 0; index < entries.length; index++) {
    const e = entries[index]!;
    const transaction = e.group === 'hareket';
    if ((transaction && transactionsFull) || !holdsEvery(e.searchText, words)) continue;
    const match = { e, index, score: searchScore(e, folded, words) };
    let group = matches.get(e.group);
    if (!group) matches.set(e.group, (group = []));
    if (!transaction) group.push(match);
    else {
      keepBest(group, match, limit);
      transactionsFull = limit > 0 && group.length === limit && group[limit - 1]!.score === highest;
    }
  }
  return searchGroups.flatMap((group) => {
    const scored = matches.get(group.id);
    if (!scored || scored.length === 0) return [];
    return [{ group: group.id, title: group.title, results: scored.sort(byScore).map((s) => s.e) }];
  });
}

/**
 * Every figure the search box reads: the index of the cards and items at
 * once, and the whole index (transactions too) worked out in steps.
 */
export function searchFigures({ aktif, ctx }: Pick<Shown, 'aktif' | 'ctx'>) {
  return {
    items: () => searchItemIndex(aktif, ctx),
    kept: () => searchIndex.kept(aktif, ctx),
    steps: () => searchIndex.steps(aktif, ctx),
    whole: () => searchIndex.whole(aktif, ctx),
  };
}

import { describe, expect, it } from 'vitest';
import type { Portfolio } from '../engine';
import { finished } from '../state/selector';
import { foldTurkish } from '../engine';
import { foldedJoin, searchIndex, searchResults, searchScore, type SearchEntry } from './search';
import { card, ctx, obligation, paid, stateOf } from '../test-support/view-fixtures';
import { activeOf } from '../test-support/shown-states';

describe('foldTurkish', () => {
  it.each([
    ['İŞ Bankası', 'is bankasi'],
    ['  Çağrı   Öztürk\t', 'cagri ozturk'],
    ['IĞDIR', 'igdir'],
    ['Crème brûlée', 'creme brulee'],
    ['•••• 1234', '•••• 1234'],
  ])('%s → %s', (text, folded) => expect(foldTurkish(text)).toBe(folded));
});

describe('foldedJoin', () => {
  // Entries fold their texts one by one; the words must be those of the joined text.
  it.each([
    [['Kira', 'Ödeme'], 'kira odeme'],
    [['  Şahsi Kart ', '\t', 'IŞIK  ', ''], 'sahsi kart isik'],
    [['ΟΔΟΣ', 'Σ'], 'οδος σ'],
    [['İ', '\u0301a', 'e\u0301'], 'i a e'],
  ])('%j', (texts, words) => {
    expect(foldedJoin(texts)).toBe(foldTurkish(texts.join(' ')));
    expect(foldedJoin(texts)).toBe(words);
  });
});

const portfolio: Portfolio = {
  cards: [card('K', 4, { '2026-06-04': 250_000 })],
  obligations: [obligation('R', { amount: 50_000, first_date: '2026-01-10' })],
  // Eight payments on the bill.
  payments: Array.from({ length: 8 }, (_, k) => {
    const month = `2026-0${(k % 6) + 1}`;
    return paid({ kind: 'recurring', obligation_id: 'R', original_date: `${month}-10` }, 25_000, `${month}-11`);
  }),
};
const state = stateOf(portfolio, {
  K: { name: 'Şahsi Kart', bank_id: 'yapikredi', bank: 'Yapı Kredi', last4: '9064', program: 'World' },
  R: { name: 'Kira' },
});
const shown = activeOf(state, ctx);
const entries = searchIndex.whole(shown, ctx);
const titles = (query: string) => searchResults(entries, query).map((group) => [group.group, group.results.map((e) => e.title)]);

describe('search', () => {
  it('indexes cards, the overview rows and the transactions', () => {
    expect(entries.find((e) => e.key === 'kart:K')).toMatchObject({ title: 'Şahsi Kart · World', subtitle: 'Yapı Kredi · •••• 9064 · Kişisel' });
    expect(entries.find((e) => e.key === 'duzenli:R')).toMatchObject({ title: 'Kira', group: 'duzenli' });
  });

  it('finds a card by a word starting its bank name, and most surely by the start of its name', () => {
    const entry = entries.find((e) => e.key === 'kart:K')!;
    expect(titles('kredi')).toEqual([['kart', ['Şahsi Kart · World']]]);
    expect(searchScore(entry, 'kredi', ['kredi'])).toBe(5);
    expect(searchScore(entry, 'sahsi', ['sahsi'])).toBe(120);
    expect(searchScore(entry, 'sahsi 9064', ['sahsi', '9064'])).toBe(25);
  });

  it('scores a title start above a word inside the title and a word elsewhere', () => {
    const entry = (key: string, title: string, text: string): SearchEntry => ({
      key,
      ref: key,
      group: 'duzenli',
      title,
      subtitle: '',
      amount: null,
      foldedTitle: foldTurkish(title),
      searchText: foldTurkish(`${title} ${text}`),
    });
    const list = [entry('else', 'Aidat', 'su faturasi'), entry('inside', 'Ev suyu', ''), entry('start', 'Su', ''), entry('part', 'Tasuma', '')];
    expect(searchResults(list, 'su')[0]!.results.map((e) => e.key)).toEqual(['start', 'inside', 'part', 'else']);
  });

  it('is built in steps to the same entries, and ends at once for a state already indexed', () => {
    const fresh = activeOf(structuredClone(state), ctx);
    const steps = searchIndex.steps(fresh, ctx);
    let pieces = 0;
    while (!steps.next().done) pieces++;
    expect(pieces).toBeGreaterThan(1);
    expect(searchIndex.whole(fresh, ctx)).toEqual(entries);
    expect(searchIndex.steps(fresh, ctx).next()).toEqual({ done: true, value: searchIndex.whole(fresh, ctx) });
    expect(finished(searchIndex.steps(shown, ctx))).toBe(entries);
  });

  it('keeps the best transactions wherever they stand in the list', () => {
    const transaction = (key: string, title: string): SearchEntry => ({
      key,
      ref: key,
      group: 'hareket',
      title,
      subtitle: '',
      amount: null,
      foldedTitle: foldTurkish(title),
      searchText: foldTurkish(title),
    });
    // Scores 5, 20, 100+20 and 10, in an order that makes each new one take a different place.
    const titles = ['Aidat su', 'Su', 'Ev suyu', 'Su faturası', 'Tasuma', 'Ev su', 'Su kesintisi', 'Ev suyu 2', 'Susam'];
    const list = titles.map((title, k) => transaction(`t${k}`, title));
    const best = searchResults(list, 'su', 4)[0]!.results.map((e) => e.title);
    const scored = list.map((e, index) => ({ e, index, score: searchScore(e, 'su', ['su']) }));
    const sorted = scored.sort((a, b) => b.score - a.score || a.index - b.index).map((s) => s.e.title);
    expect(best).toEqual(sorted.slice(0, 4));
    expect(best).toEqual(['Su', 'Su faturası', 'Su kesintisi', 'Susam']);

    // Once the best few all score the most there is, the later transactions
    // are passed over, but not the entries of the other groups.
    const bill: SearchEntry = { ...transaction('bill', 'Su'), group: 'duzenli' };
    const full = searchResults([...list, transaction('late', 'Su'), bill], 'su', 2);
    expect(full.map((group) => [group.group, group.results.map((e) => e.key)])).toEqual([
      ['duzenli', ['bill']],
      ['hareket', ['t1', 't3']],
    ]);
    expect(searchResults(list, 'su', 0)).toEqual([]);
  });

  it('gives nothing for a blank query and at most six transactions', () => {
    expect(searchResults(entries, '   ')).toEqual([]);
    const found = searchResults(entries, 'kira');
    expect(found.map((group) => [group.group, group.results.length])).toEqual([
      ['duzenli', 1],
      ['hareket', 6],
    ]);
  });
});

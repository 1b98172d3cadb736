// One reckoning every screen's figures must agree with. Each item's own
// figures are read off its detail drawer (a card's current debt, an
// account's drawn balance, a loan's remaining debt, a debt's lira value;
// for plans, cheques and notes, which the drawer shows no remaining amount
// of, the item's own debt parts): those are the figures a user checks a
// total against. Then every total the screens show is held against the sum
// of the items it covers, every item a total leaves out must be counted as
// missing beside it, an entered amount must move some total, an item in
// another unit must be listed in that unit, and an item's next payment must
// read the same in the drawer, on Today and in the calendar's agenda.

import { addDays, itemDebtParts, type AppContext, type Money } from '../engine';
import { analysisFigures } from '../screens/analysis/analysis-model';
import { calendarFigures } from '../screens/calendar/calendar-models';
import { paymentsFigures } from '../screens/payments/payments-figures';
import { todayFigures } from '../screens/today/today-figures';
import { allOwners } from '../state/active-state';
import type { Shown } from '../state/shown-state';
import type { AppState } from '../state/store';
import type { DayRow } from '../views/day-rows';
import { drawerFigures, type DetailModel } from '../views/detail';
import { portfolioFigures } from '../views/figures/portfolio-figures';
import { searchFigures, searchResults } from '../views/search';
import { shownOf } from './screen-figures';

/** One disagreement between a screen and the reckoning: which check, and what was seen. */
export interface Disagreement {
  check: string;
  seen: string;
}

/** What one item owes as the reckoning counts it: an amount, unknown (null), or nothing that counts as debt. */
type Owed = Money | null | 'none';

interface Reckoned {
  id: string;
  kind: string;
  owed: Owed;
  drawer: DetailModel;
}

/** Kuruş of a money text ("₺23.456,78", "≈ ₺1.234 (yaklaşık)"); null for a text without an amount. */
export function kurusOf(text: string | null | undefined): Money | null {
  const found = text ? /₺([\d.]+)(?:,(\d\d))?/.exec(text) : null;
  if (!found) return null;
  return Number(found[1]!.replace(/\./g, '')) * 100 + Number(found[2] ?? 0);
}

const infoValue = (drawer: DetailModel, label: string) => drawer.info.find((row) => row.label === label)?.value;

/** Every item the screens total, with its drawer and what it owes by the drawer. */
function reckoned(shown: Shown): Reckoned[] {
  const { portfolio } = shown.aktif;
  const pass = portfolioFigures(portfolio, shown.ctx);
  const out: Reckoned[] = [];
  const add = (id: string, kind: string, owed: (drawer: DetailModel) => Owed) => {
    const drawer = drawerFigures(shown, id);
    if (drawer && !drawer.archived) out.push({ id, kind, owed: owed(drawer), drawer });
  };
  for (const entry of portfolio.cards ?? []) {
    add(entry.account.source_id, 'card', (d) => (d.limit?.supplementary ? 'none' : kurusOf(d.limit?.debt)));
  }
  for (const entry of portfolio.overdrafts ?? []) add(entry.account.source_id, 'overdraft', (d) => kurusOf(infoValue(d, 'Ana para (KMH)')));
  for (const loan of portfolio.loans ?? []) add(loan.id, 'loan', (d) => kurusOf(infoValue(d, 'Kalan borç')));
  for (const o of portfolio.obligations ?? []) {
    add(o.id, o.kind, (d) => {
      if (o.kind === 'recurring') return 'none';
      if (d.nextNote.startsWith('Karta yansır')) {
        // Inside the card's debt, unless its amount is missing: then it stands beside it, unknown.
        const card = (portfolio.cards ?? []).find((entry) => entry.account.source_id === o.source_id);
        const cardCell = card ? pass.cellOf(card) : undefined;
        const own = cardCell ? itemDebtParts(cardCell.figures).find((part) => part.ref === o.id) : undefined;
        return own ? own.amount : 'none';
      }
      const cell = pass.cellOf(o);
      const parts = cell ? itemDebtParts(cell.figures).filter((part) => part.counted) : [];
      return parts.length === 0 ? 'none' : parts.some((part) => part.amount === null) ? null : parts.reduce((sum, part) => sum + part.amount!, 0);
    });
  }
  for (const entry of portfolio.personal_debts ?? []) {
    const { unit } = entry.debt;
    add(entry.debt.id, `personal_debt ${unit}`, (d) => kurusOf(infoValue(d, unit === 'TRY' ? 'Kalan' : 'TL karşılığı')));
  }
  return out;
}

const known = (items: readonly Reckoned[]) => items.reduce((sum, item) => sum + (typeof item.owed === 'number' ? item.owed : 0), 0);
const unknown = (items: readonly Reckoned[]) => items.filter((item) => item.owed === null);
const names = (items: readonly Reckoned[]) => items.map((item) => item.id).join(', ') || 'none';

/** A whole-lira text against a sum in kuruş: off by rounding only. */
const nearLira = (text: string | null | undefined, kurus: Money) => {
  const shown = kurusOf(text);
  return shown !== null && Math.abs(shown - Math.round(kurus / 100) * 100) <= 100;
};

/** Every disagreement of the screens of one generated case, for every profile and for the first. */
export function disagreements(state: AppState, ctx: AppContext): Disagreement[] {
  const found: Disagreement[] = [];
  for (const sahip of [allOwners, 'p1']) {
    const shown = shownOf(state, ctx, sahip);
    const say = (check: string, seen: string) => found.push({ check, seen: `${sahip}: ${seen}` });
    const items = reckoned(shown);
    totalsAgree(shown, items, say);
    unitsShown(shown, items, say);
    nextPaymentsAgree(shown, items, say);
    searchFinds(shown, items, say);
  }
  enteredAmountsCount(state, ctx, (check, seen) => found.push({ check, seen }));
  return found;
}

type Say = (check: string, seen: string) => void;

function totalsAgree(shown: Shown, items: readonly Reckoned[], say: Say): void {
  const debts = items.filter((item) => item.owed !== 'none');
  const sum = known(debts);
  const missing = unknown(debts);
  const overview = paymentsFigures(shown);
  const today = todayFigures(shown).model();
  const analysis = analysisFigures(shown);
  for (const [screen, totals] of [
    ['Ödemeler', overview.total],
    ['Bugün', today.view.total_debt],
  ] as const) {
    if (totals.total !== sum || totals.unknown_count !== missing.length) {
      say(
        'total debt',
        `${screen} "Toplam borç" ${totals.total} with ${totals.unknown_count} missing; the items' drawers add up to ${sum} with ${missing.length} missing (${names(missing)})`,
      );
    }
  }
  const cards = debts.filter((item) => item.kind === 'card');
  const cardMissing = unknown(cards);
  if (overview.cardsSummary && cards.length > 0) {
    const { total, unknown: count } = overview.cardsSummary;
    if (count !== cardMissing.length || (cardMissing.length < cards.length && !nearLira(total, known(cards)))) {
      say('card debt', `"Kart borcu" ${total} with ${count} unknown; the cards' drawers add up to ${known(cards)} with ${cardMissing.length} unknown (${names(cardMissing)})`);
    }
  }
  const now = analysis.gidisat.noktalar[5]!.tutar;
  if (now !== sum) say('trend today', `Analiz "Gidişat" today ${now}; the items' drawers add up to ${sum} (${missing.length} missing)`);
}

// The rows of a foreign item on Today and in the Calendar, each of which must read in its own unit.
function unitsShown(shown: Shown, items: readonly Reckoned[], say: Say): void {
  const foreign = new Set(items.filter((item) => item.kind.startsWith('personal_debt ') && !item.kind.endsWith('TRY')).map((item) => item.id));
  if (foreign.size === 0) return;
  const today = todayFigures(shown);
  const calendar = calendarFigures(shown, { view: 'ay', month: shown.ctx.today.slice(0, 7), chosen: null, filter: 'tumu', twoWeekStart: shown.ctx.today });
  const rows: [string, { ref: string; unitText?: string }][] = [
    ...today.model().week.map((row): [string, { ref: string; unitText?: string }] => ['Bugün week', { ref: row.item.ref, ...(row.unitText ? { unitText: row.unitText } : {}) }]),
    ...dayRows(today.upcoming()).map((row): [string, DayRow] => ['Bugün upcoming', row]),
    ...[...calendar.shownMonth.days.values()].flatMap((d) => d.rows).map((row): [string, DayRow] => ['Takvim month', row]),
    ...dayRows(calendar.agendaModel).map((row): [string, DayRow] => ['Takvim agenda', row]),
  ];
  for (const [where, row] of rows) {
    if (foreign.has(row.ref) && !row.unitText) say('own unit', `${where}: a row of ${row.ref} reads in lira only`);
  }
  for (const { id, drawer } of items) {
    if (foreign.has(id) && drawer.next && !drawer.next.unitText) say('own unit', `the drawer of ${id}: its next payment reads in lira only`);
  }
}

function dayRows(days: { overdue: readonly DayRow[]; days: readonly { rows: readonly DayRow[] }[] } | null): DayRow[] {
  return days ? [...days.overdue, ...days.days.flatMap((d) => d.rows)] : [];
}

// An item's next payment, as its drawer says it, is the first of its unpaid rows on Today and in the agenda.
function nextPaymentsAgree(shown: Shown, items: readonly Reckoned[], say: Say): void {
  const { today } = shown.ctx;
  const upcoming = dayRows(calendarFigures(shown, { view: 'liste', month: today.slice(0, 7), chosen: null, filter: 'tumu', twoWeekStart: today }).list);
  const week = todayFigures(shown).model().week;
  for (const { id, drawer } of items) {
    const next = drawer.next;
    if (!next || next.due === null || next.amount === null || next.amount === 0) continue;
    const own = upcoming.filter((row) => row.ref === id && row.status !== 'paid' && !row.reflectedOn && row.date !== null);
    const first = own.find((row) => row.date === next.due) ?? own[0];
    if (next.overdue || next.due <= addDays(today, 59)) {
      if (!first || first.date !== next.due || first.amount !== next.amount) {
        say('same next payment', `${id}: drawer ${next.amount} on ${next.due}; Takvim ${first ? `${first.amount} on ${first.date}` : 'no row'}`);
      }
    }
    if (!next.overdue && next.due <= addDays(today, 6)) {
      const row = week.find((entry) => entry.item.ref === id && entry.item.due_date === next.due);
      if (!row || row.item.amount !== next.amount) {
        say('same next payment', `${id}: drawer ${next.amount} on ${next.due}; Bugün ${row ? row.item.amount : 'no row'}`);
      }
    }
  }
}

// A cheque's due date reads as its drawer says it; a gold debt is found by "altın"; a debt by its amount.
function searchFinds(shown: Shown, items: readonly Reckoned[], say: Say): void {
  const entries = searchFigures(shown).whole();
  const finds = (query: string, id: string) => searchResults(entries, query, 50).some((group) => group.results.some((entry) => entry.ref === id));
  for (const { id, kind, drawer } of items) {
    if (kind === 'cheque' || kind === 'note') {
      const due = infoValue(drawer, 'Vade');
      const entry = entries.find((e) => e.ref === id);
      if (due && entry && !entry.subtitle.includes(due)) say('search due date', `${id}: drawer "Vade ${due}"; search "${entry.subtitle}"`);
    }
    if (kind === 'personal_debt XAU_G' && !finds('altın', id)) say('search gold', `"altın" does not find the gold debt ${id}`);
    if (kind.startsWith('personal_debt ')) {
      const principal = infoValue(drawer, 'Borç')?.replace(/[^\d.,]/g, '');
      if (principal && !finds(principal, id)) say('search amount', `"${principal}", the amount ${id} was lent at, does not find it`);
    }
  }
}

// ---- What an entered amount moves ----

/** The totals an entered amount may move, and the number of items they leave out. */
function totalsOf(state: AppState, ctx: AppContext): unknown {
  const shown = shownOf(state, ctx, allOwners);
  const overview = paymentsFigures(shown);
  const today = todayFigures(shown);
  return [
    overview.total.total,
    overview.total.unknown_count,
    overview.minimum.total,
    overview.minimum.unknown_count,
    overview.cardLimits?.available ?? null,
    today.chart().months.map((m) => m.amount),
    analysisFigures(shown).gidisat.noktalar.map((p) => p.tutar),
  ];
}

/** Each amount the user entered into a card's limit panel or statement form, with the state that has it changed. */
function enteredAmounts(state: AppState): [string, AppState][] {
  const cards = state.portfolio.cards ?? [];
  const withCards = (k: number, account: object): AppState => ({
    ...state,
    portfolio: { ...state.portfolio, cards: cards.map((entry, j) => (j === k ? { ...entry, account: { ...entry.account, ...account } } : entry)) },
  });
  return cards.flatMap((entry, k): [string, AppState][] => {
    const { account } = entry;
    const changed: [string, AppState][] = [];
    const snapshots = account.balance_snapshots ?? [];
    const cut = account.statements.reduce((latest, s) => (s.period_end !== null && s.period_end > latest ? s.period_end : latest), '');
    // A reading older than the latest statement is superseded by it.
    if (snapshots.length > 0 && snapshots.at(-1)!.as_of >= cut) {
      const last = snapshots.length - 1;
      changed.push([
        `the current debt entered for ${account.source_id} on ${snapshots[last]!.as_of}`,
        withCards(k, { balance_snapshots: snapshots.map((s, j) => (j === last ? { ...s, amount: s.amount + 10_000_000 } : s)) }),
      ]);
    }
    return changed;
  });
}

function readFromEntry(state: AppState, ctx: AppContext, id: string): boolean {
  const drawer = drawerFigures(shownOf(state, ctx, allOwners), id);
  return drawer !== null && !drawer.archived && drawer.limit !== null && drawer.limit.note.startsWith('Girdiğin güncel borca göre');
}

function enteredAmountsCount(state: AppState, ctx: AppContext, say: Say): void {
  const before = JSON.stringify(totalsOf(state, ctx));
  for (const [what, changed] of enteredAmounts(state)) {
    const id = what.split(' ').find((word) => word.startsWith('kart-'))!;
    // An item in the trash or archived counts nowhere; a reading that a later
    // settlement without an amount makes unknowable is set aside, and the
    // drawer says what the card's debt is read from instead.
    if (!readFromEntry(state, ctx, id)) continue;
    if (JSON.stringify(totalsOf(changed, ctx)) === before) say('entered amount', `${what} moves no total and is named as left out nowhere`);
  }
}

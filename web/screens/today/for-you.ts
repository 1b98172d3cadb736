// The "Senin için" suggestions: questions, warnings, tips and praise drawn
// from the portfolio, each with the action that opens the right layer. The
// rules run in a fixed order; the list is then sorted by kind, keeping that
// order within a kind.

import type { ActiveState } from '../../state/shown-state';
import {
  addDays,
  addMonths,
  bankChip,
  monthOf,
  type AppContext,
  type IsoDate,
  type Money,
  type Portfolio,
} from '../../engine';
import type { Labels } from '../../state/item-label';
import { ownerNameOf, visibleOwners } from '../../state/profiles';
import { isVariableAmount } from '../../state/variable-amounts';
import { dayMonthText, dayMonthWeekdayText, shiftedDueText } from '../../text/date-labels';
import { amountText } from '../../text/display-texts';
import { possessiveSuffix } from '../../text/possessive-suffix';
import { agenda, type Agenda } from '../../views/agenda';
import { billHistory, billsSummary } from '../../views/bill-history';
import { isReflected, monthRowsOf, type DayRow } from '../../views/day-rows';
import { overviewCards, type CardRow } from '../../views/overview-rows';
import { costRankingOfPortfolio, ownersOf } from '../../views/figures';
import { unarchivedPortfolio } from '../../views/shown-state-selectors';
import { SPEND_PANEL_TOP, spendTopOptions } from '../due-finder/spend-options';
import { selector } from '../../state/selector';
import { todayModel, type TodayModel } from './today-model';

export type ForYouKind = 'dikkat' | 'soru' | 'ipucu' | 'basari';

export type ForYouTarget =
  | { tur: 'ayrinti'; ref: string }
  | { tur: 'odendi'; item_ref: string }
  | { tur: 'ekstre'; ref: string }
  | { tur: 'duzenle'; kind: string; ref: string }
  | { tur: 'hesapla' }
  | { tur: 'takvim'; gun: IsoDate }
  | { tur: 'genel' };

export interface ForYouAction {
  ad: string;
  hedef: ForYouTarget;
}

export interface ForYouItem {
  /** Names the suggestion; snoozing and closing remember it. */
  key: string;
  tur: ForYouKind;
  baslik: string;
  metin?: string;
  eylem: ForYouAction;
  ikinci?: ForYouAction;
  ref?: string;
  kim?: string;
}

export interface ForYouKindLook {
  order: number;
  renk: string;
  ikon: string;
  /** The dismiss button: a snooze for today, or closed for good. */
  kapat: 'Sonra' | 'Kapat';
  kapatBaslik?: string;
}

export const FOR_YOU_KINDS: Readonly<Record<ForYouKind, ForYouKindLook>> = Object.freeze({
  dikkat: {
    order: 0,
    renk: '#E5484D',
    ikon: 'M12 4 2.8 19.5h18.4zM12 10v4.2M12 17.2v.1',
    kapat: 'Sonra',
    kapatBaslik: 'Yarın yeniden sorar',
  },
  soru: { order: 1, renk: '#2F6FEB', ikon: 'M9.1 9a3 3 0 0 1 5.8 1c0 2-3 2.5-3 4.5M12 18h.01', kapat: 'Sonra' },
  ipucu: {
    order: 2,
    renk: '#E8890C',
    ikon: 'M9 18h6M10 21h4M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2V16h5v-.1c0-.8.4-1.5 1-2A6 6 0 0 0 12 3Z',
    kapat: 'Kapat',
    kapatBaslik: 'Bir daha gösterme',
  },
  basari: { order: 3, renk: '#0B8A44', ikon: 'M20 6 9 17l-5-5', kapat: 'Kapat' },
});

/** The label's name, else the item's own name, else its id. */
function displayNames(portfolio: Portfolio, labels: Labels): (id: string) => string {
  const own = new Map<string, string>();
  for (const o of portfolio.obligations ?? []) if (o.name) own.set(o.id, o.name);
  for (const entry of portfolio.personal_debts ?? []) if (entry.debt.counterparty) own.set(entry.debt.id, entry.debt.counterparty);
  return (id) => labels.get(id)?.name || own.get(id) || id;
}

/** "4,25": basis points as a percentage with two decimals. */
function rateText(bp: number): string {
  return (bp / 100).toFixed(2).replace('.', ',');
}

function rowAmount(row: DayRow): string {
  return amountText(row.amount, row.amountStatus);
}

/** The amount inside brackets: "yaklaşık ₺500", never a second bracket. */
function bracketedAmount(row: DayRow): string {
  const text = amountText(row.amount, 'exact');
  return rowAmount(row) === text ? text : `yaklaşık ${text}`;
}

/** What the rules read: the state's figures, worked out once for all of them. */
interface ForYouInputs {
  state: ActiveState;
  ctx: AppContext;
  /** The portfolio without its archived items. */
  portfolio: Portfolio;
  today: TodayModel;
  /** The next fourteen days, with what is overdue. */
  agenda: Agenda;
  /** The agenda's rows still to pay, each once (a card's reflected rows left out). */
  unpaid: readonly DayRow[];
  /** Main cards in use. */
  cards: readonly CardRow[];
  nameOf: (id: string) => string;
}

type ForYouRule = (inputs: ForYouInputs) => ForYouItem[];

function cardsNearTheirLimit({ cards, nameOf }: ForYouInputs): ForYouItem[] {
  return cards.flatMap((card) => {
    if (card.used === null || card.used < 0.8) return [];
    const name = nameOf(card.ref);
    const p = Math.round(card.used * 100);
    return [
      {
        key: `limit:${card.ref}`,
        tur: 'dikkat',
        baslik: card.used >= 1 ? `${name} limiti doldu` : `${name} limitinin %${p}${possessiveSuffix(p)} dolu`,
        metin: card.available
          ? `Kalan ${card.available}. Büyük harcamayı başka karta kaydırmayı düşün.`
          : 'Yeni harcama reddedilebilir.',
        eylem: { ad: 'Kartı aç', hedef: { tur: 'ayrinti', ref: card.ref } },
      },
    ];
  });
}

/**
 * The question of one overdue row, kept with the row: a payment leaves the
 * rows of the items it did not touch the very same objects, so only the
 * paid item's questions are written again, not one per overdue row.
 */
const overdueQuestionOf = selector('overdue payment question', {
  inputs: (row: DayRow, name: string, today: IsoDate) => [row, name, today] as const,
  compute: ([row, name, today]): ForYouItem | null => {
    if (row.item_ref === null || row.date === null) return null;
    return {
      key: `gecikti:${row.item_ref}`,
      tur: 'soru',
      baslik: `${name} ödendi mi?`,
      metin: `Son gün ${dayMonthText(row.date, today)} geçti${row.amount === null ? '' : ` (${bracketedAmount(row)})`}. Ödediysen işaretle; gecikenlerden çıksın.`,
      eylem: { ad: 'Ödendi olarak işaretle', hedef: { tur: 'odendi', item_ref: row.item_ref } },
    };
  },
});

function overduePaymentsMaybeMade({ ctx, agenda, nameOf }: ForYouInputs): ForYouItem[] {
  return agenda.overdue.flatMap((row) => overdueQuestionOf(row, nameOf(row.ref), ctx.today) ?? []);
}

function billsAboveTheirUsualAmount({ state, ctx, nameOf }: ForYouInputs): ForYouItem[] {
  return billsSummary(state, ctx).rising.flatMap((rising) => {
    const history = billHistory(state, ctx, rising.ref);
    if (!history?.increase || !history.last) return [];
    return [
      {
        key: `fatura-artis:${rising.ref}:${history.last.month}`,
        tur: 'dikkat',
        baslik: `${nameOf(rising.ref)} faturası ortalamanın %${Math.round(history.increase.rise * 100)} üstünde`,
        metin: `Son ödeme ${amountText(history.last.amount, 'exact')}, önceki aylar ortalaması ${amountText(history.increase.mean, 'exact')}. Tarife değişmediyse kaçak ya da sayaç hatası olabilir.`,
        eylem: { ad: 'Geçmişi gör', hedef: { tur: 'ayrinti', ref: rising.ref } },
      },
    ];
  });
}

function overdraftInterestToConfirm({ state, ctx, nameOf }: ForYouInputs): ForYouItem[] {
  const { today } = ctx;
  const months = [addMonths(monthOf(today), -1), monthOf(today)];
  return months.flatMap((month) =>
    monthRowsOf(state, ctx, month).flatMap((row): ForYouItem[] => {
      if (row.kind !== 'overdraft' || row.item_ref === null || row.date === null || row.date >= today || row.status === 'paid') return [];
      return [
        {
          key: `kmh-tahsil:${row.item_ref}`,
          tur: 'soru',
          baslik: `${nameOf(row.ref)} faizi tahsil edildi mi?`,
          metin: `${dayMonthText(row.date, ctx.today)} faiz tahsil günüydü${row.amount === null ? '' : ` (yaklaşık ${amountText(row.amount, 'exact')})`}. Banka hesaptan çektiyse onayla; onaylayana kadar ödenmemiş sayılır.`,
          eylem: { ad: 'Tahsil edildi', hedef: { tur: 'odendi', item_ref: row.item_ref } },
        },
      ];
    }),
  );
}

function statementsAwaited({ today, nameOf }: ForYouInputs): ForYouItem[] {
  return today.waiting.map((card) => ({
    key: `ekstre:${card.ref}`,
    tur: 'soru',
    baslik: `${nameOf(card.ref)}: yeni ekstre geldi mi?`,
    metin: 'Kesim tarihi geçti. Ekstreyi girersen bu ayın toplamı ve son ödeme günü kesinleşir.',
    eylem: { ad: 'Ekstreyi gir', hedef: { tur: 'ekstre', ref: card.ref } },
  }));
}

function cardPaymentsWithoutAmount({ ctx, today, unpaid, nameOf }: ForYouInputs): ForYouItem[] {
  const waiting = new Set(today.waiting.map((w) => w.ref));
  return unpaid.flatMap((row) => {
    if (row.kind !== 'card' || row.amount !== null || waiting.has(row.ref)) return [];
    return [
      {
        key: `tutar:${row.ref}`,
        tur: 'soru',
        baslik: `${nameOf(row.ref)} borcu ne kadar?`,
        metin: `${row.date === null ? '' : `${dayMonthText(row.date, ctx.today)} `}ödemesinin tutarı girilmemiş; toplamlara dahil değil.`,
        eylem: { ad: 'Tutarı gir', hedef: { tur: 'ekstre', ref: row.ref } },
      },
    ];
  });
}

function recurringPaymentsDueSoon({ state, ctx, portfolio, unpaid, nameOf }: ForYouInputs): ForYouItem[] {
  const soon = addDays(ctx.today, 3);
  const billAmounts = new Map((portfolio.obligations ?? []).map((o) => [o.id, o.amount]));
  return unpaid.flatMap((row): ForYouItem[] => {
    if (row.kind !== 'recurring' || row.item_ref === null || row.amount === null || row.date === null || row.date > soon) return [];
    const name = nameOf(row.ref);
    const date = dayMonthText(row.date, ctx.today);
    const key = `duzenli:${row.item_ref}`;
    const paid = { tur: 'odendi', item_ref: row.item_ref } as const;
    if (isVariableAmount(state.labels, row.ref)) {
      return [
        {
          key,
          tur: 'soru',
          baslik: `${name} faturası ne kadar geldi?`,
          metin: `Tahmini ${amountText(row.amount, 'exact')} (son faturaların ortalaması). Son gün ${date}; ödeyince gerçek tutarı gir.`,
          eylem: { ad: 'Ödendi, tutarı gir', hedef: paid },
        },
      ];
    }
    // Asked only while nothing was paid: what is left of a month paid in
    // part is not what the bill is.
    if (row.amount !== billAmounts.get(row.ref)) return [];
    return [
      {
        key,
        tur: 'soru',
        baslik: `${name} bu ay da ${rowAmount(row)} mi?`,
        metin: `Son gün ${date}. Tutar değiştiyse düzenle; ödediysen işaretle.`,
        eylem: { ad: 'Ödendi olarak işaretle', hedef: paid },
        ikinci: { ad: 'Tutarı değiştir', hedef: { tur: 'duzenle', kind: 'recurring', ref: row.ref } },
      },
    ];
  });
}

function cardsWithoutLimit({ cards, nameOf }: ForYouInputs): ForYouItem[] {
  return cards
    .filter((card) => card.limitMissing)
    .map((card) => ({
      key: `limitsiz:${card.ref}`,
      tur: 'soru',
      baslik: `${nameOf(card.ref)} limitini ekler misin?`,
      metin: 'Limit girilince kullanılabilir tutar ve doluluk hesaplanır.',
      eylem: { ad: 'Limit ekle', hedef: { tur: 'duzenle', kind: 'card', ref: card.ref } },
    }));
}

/** Several cards of one bank, some without their last four digits. */
function cardsToTellApart({ cards, nameOf }: ForYouInputs): ForYouItem[] {
  const byBank = new Map<string, CardRow[]>();
  for (const card of cards) {
    const bank = card.label?.bank_id || card.label?.bank;
    if (!bank) continue;
    byBank.set(bank, [...(byBank.get(bank) ?? []), card]);
  }
  return [...byBank.values()].flatMap((group) => {
    if (group.length < 2) return [];
    return group
      .filter((card) => !card.label?.last4)
      .map((card) => {
        const name = nameOf(card.ref);
        return {
          key: `son4:${card.ref}`,
          tur: 'soru',
          baslik: `${name} kartının son 4 hanesi?`,
          metin: `${bankChip(card.label, name)} bankasında ${group.length} kartın var; son 4 hane takvimde ve bildirimlerde kartları ayırır.`,
          eylem: { ad: 'Ekle', hedef: { tur: 'duzenle', kind: 'card', ref: card.ref } },
        };
      });
  });
}

function mostExpensiveDebt({ portfolio, ctx, nameOf }: ForYouInputs): ForYouItem[] {
  const costliest = costRankingOfPortfolio(portfolio, ctx).ranking.find((entry) => entry.cost !== null && entry.cost > 0);
  if (!costliest) return [];
  // The ranking's rate has the interest taxes added, so it is above the rate the drawer shows.
  const rate = costliest.effective_rate_bp === null ? '' : ` (aylık %${rateText(costliest.effective_rate_bp)}, vergiler dahil)`;
  return [
    {
      key: `faiz:${costliest.ref}`,
      tur: 'ipucu',
      baslik: `En pahalı borcun: ${nameOf(costliest.ref)}`,
      metin: `Bu ay yaklaşık ${amountText(costliest.cost, 'exact')} faiz${rate}. Fazladan ödeme yapacaksan önce bunu kapatmak en çok kazandırır.`,
      eylem: { ad: 'Ayrıntı', hedef: { tur: 'ayrinti', ref: costliest.ref } },
    },
  ];
}

/** The unpaid rows that have a date. */
const datedRows = (unpaid: readonly DayRow[]) => unpaid.filter((row): row is DayRow & { date: IsoDate } => row.date !== null);

/** Three or more payments within three days; the first such window only. */
function paymentsPilingUp({ ctx, unpaid }: ForYouInputs): ForYouItem[] {
  const dated = datedRows(unpaid);
  for (const [k, first] of dated.entries()) {
    const end = addDays(first.date, 2);
    const window = dated.slice(k).filter((row) => row.date <= end);
    if (window.length < 3) continue;
    const last = window.at(-1)!.date;
    const known: Money = window.reduce((sum, row) => sum + (row.amount ?? 0), 0);
    const missing = window.some((row) => row.amount === null);
    return [
      {
        key: `yigilma:${first.date}`,
        tur: 'ipucu',
        baslik:
          last === first.date
            ? `${dayMonthText(first.date, ctx.today)}: ${window.length} ödeme aynı gün`
            : `${dayMonthText(first.date, ctx.today)} – ${dayMonthText(last, ctx.today)}: ${window.length} ödeme`,
        metin: `Toplam ${amountText(known, 'exact')}${missing ? ' ve tutarı eksik olanlar' : ''}. Hesabında o güne yetecek para olsun.`,
        eylem: { ad: 'Takvimde gör', hedef: { tur: 'takvim', gun: first.date } },
      },
    ];
  }
  return [];
}

function dueDatesMovedOffClosedDays({ ctx, unpaid, nameOf }: ForYouInputs): ForYouItem[] {
  return datedRows(unpaid).flatMap((row) => {
    if (row.shiftedFrom === undefined) return [];
    return [
      {
        key: `kayma:${row.key}`,
        tur: 'ipucu',
        baslik: `${nameOf(row.ref)}: son gün kaydı`,
        metin: `${shiftedDueText(row.shiftedFrom, row.date, ctx.today)}. ${dayMonthWeekdayText(row.shiftedFrom, ctx.today)} iş günü değil; o güne kadar ödersen gecikme sayılmaz.`,
        eylem: { ad: 'Takvimde gör', hedef: { tur: 'takvim', gun: row.date } },
      },
    ];
  });
}

/** The card that lets today's spending wait longest. */
function cardForTodaysSpending({ state, ctx }: ForYouInputs): ForYouItem[] {
  // The options Today's panel shows, for the same request: written out once for both.
  const best = spendTopOptions(state, ctx, { amount: 0, date: ctx.today, owner: '', tax: '' }, SPEND_PANEL_TOP).options[0];
  if (!best) return [];
  const program = best.label?.program ? ` ${best.label.program}` : '';
  return [
    {
      key: 'vade',
      tur: 'ipucu',
      baslik: `Bugün harcayacaksan: ${bankChip(best.label, best.name)}${program}`,
      metin: `Bugünkü harcama ${best.days} gün sonra ödenir; kartların arasında en uzun vade bu.`,
      eylem: { ad: 'Hesapla', hedef: { tur: 'hesapla' } },
    },
  ];
}

function threeMonthsWithoutLatePayment({ state, ctx, agenda }: ForYouInputs): ForYouItem[] {
  if (agenda.overdue.length > 0) return [];
  const thisMonth = monthOf(ctx.today);
  const rows = [1, 2, 3].flatMap((k) => monthRowsOf(state, ctx, addMonths(thisMonth, -k))).filter((row) => !isReflected(row));
  const paid = rows.filter((row) => row.status === 'paid').length;
  const late = rows.filter((row) => row.status === 'overdue').length;
  if (paid < 3 || late > 0) return [];
  return [
    {
      key: `seri:${thisMonth}`,
      tur: 'basari',
      baslik: 'Son 3 ayda hiç gecikme yok',
      metin: `${paid} ödemenin hepsi zamanında işaretlendi. Böyle devam!`,
      eylem: { ad: 'Genel durum', hedef: { tur: 'genel' } },
    },
  ];
}

/** Card debts that fell by a tenth or more from one statement to the next. */
function cardDebtsFalling({ portfolio, nameOf }: ForYouInputs): ForYouItem[] {
  return (portfolio.cards ?? []).flatMap(({ account }) => {
    if (account.parent_card_id) return [];
    const [latest, earlier] = account.statements
      .filter((s) => s.period_end !== null && typeof s.statement_amount === 'number')
      .sort((a, b) => (a.period_end! < b.period_end! ? 1 : a.period_end! > b.period_end! ? -1 : 0));
    if (!latest || !earlier || earlier.statement_amount === 0) return [];
    const ratio = (earlier.statement_amount - latest.statement_amount) / earlier.statement_amount;
    if (ratio < 0.1) return [];
    return [
      {
        key: `azaldi:${account.source_id}:${latest.period_end}`,
        tur: 'basari',
        baslik: `${nameOf(account.source_id)} borcu %${Math.round(ratio * 100)} azaldı`,
        metin: `Son ekstre ${amountText(latest.statement_amount, 'exact')}, bir önceki ${amountText(earlier.statement_amount, 'exact')}.`,
        eylem: { ad: 'Kartı aç', hedef: { tur: 'ayrinti', ref: account.source_id } },
      },
    ];
  });
}

/** The suggestion rules, in the order they run. */
export const FOR_YOU_RULES: readonly ForYouRule[] = Object.freeze([
  cardsNearTheirLimit,
  overduePaymentsMaybeMade,
  billsAboveTheirUsualAmount,
  overdraftInterestToConfirm,
  statementsAwaited,
  cardPaymentsWithoutAmount,
  recurringPaymentsDueSoon,
  cardsWithoutLimit,
  cardsToTellApart,
  mostExpensiveDebt,
  paymentsPilingUp,
  dueDatesMovedOffClosedDays,
  cardForTodaysSpending,
  threeMonthsWithoutLatePayment,
  cardDebtsFalling,
]);

function forYouInputs(state: ActiveState, ctx: AppContext): ForYouInputs {
  const portfolio = unarchivedPortfolio(state);
  const week = agenda(state, ctx, ctx.today, 14);
  return {
    state,
    ctx,
    portfolio,
    today: todayModel(state, ctx),
    agenda: week,
    unpaid: week.days.flatMap((day) => day.rows).filter((row) => !isReflected(row) && row.status !== 'paid'),
    cards: overviewCards(state, ctx).filter((card) => !card.supplementary && !card.inactive),
    nameOf: displayNames(portfolio, state.labels),
  };
}

/**
 * Who a suggestion is about: its item, and the bank, the card's digits and
 * the profile (when there is more than one) when they tell something.
 */
function sayWhom(items: ForYouItem[], { state, portfolio, agenda: week, nameOf }: ForYouInputs): ForYouItem[] {
  const rowRefs = new Map<string, string>();
  for (const row of [...week.overdue, ...week.days.flatMap((day) => day.rows)])
    if (row.item_ref !== null && !rowRefs.has(row.item_ref)) rowRefs.set(row.item_ref, row.ref);
  const manyOwners = visibleOwners(portfolio).length > 1;
  const owners = ownersOf(portfolio);
  // New items, never the rules' own: a rule's item may be kept for the next state.
  return items.map((item) => {
    const hedef = item.eylem.hedef;
    const ref = 'ref' in hedef ? hedef.ref : hedef.tur === 'odendi' ? rowRefs.get(hedef.item_ref) : undefined;
    if (ref === undefined) return item;
    const label = state.labels.get(ref);
    const parts = [
      label?.bank && label.bank !== nameOf(ref) ? label.bank : '',
      label?.last4 ? `•••• ${label.last4}` : '',
      manyOwners ? ownerNameOf(portfolio, ref, owners) : '',
    ].filter((part) => part !== '');
    return parts.length > 0 ? { ...item, ref, kim: parts.join(' · ') } : { ...item, ref };
  });
}

export function buildForYouItems(state: ActiveState, ctx: AppContext): ForYouItem[] {
  const inputs = forYouInputs(state, ctx);
  const items = sayWhom(
    FOR_YOU_RULES.flatMap((rule) => rule(inputs)),
    inputs,
  );
  return items.sort((a, b) => FOR_YOU_KINDS[a.tur].order - FOR_YOU_KINDS[b.tur].order);
}

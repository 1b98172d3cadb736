// The demo store's fixed portfolio: a full, realistic picture on a fixed day
// (cards with and without statements, an overdue bill, a statement gap,
// installments reflected on a card, a loan, an overdraft account, a cheque and
// a note, bills with a year of history and one sharp rise, debts to people in
// lira, dollars and gold). The people and the company are made up.

import {
  defaultRules,
  itemIdOf,
  obligationOccurrences,
  type CardEntry,
  type IsoDate,
  type Obligation,
  type Payment,
  type Portfolio,
} from '../engine';
import type { Label } from './item-label';

/** The demo's today: a Saturday. */
export const sampleToday: IsoDate = '2026-11-14';

const COMPANY = 'mavi-cini';

function card(source_id: string, limit: number | null, statement_day: number, extra: Partial<CardEntry['account']> = {}) {
  return {
    source_id,
    limit,
    terms: [{ statement_day, due_rule: 'offset_days' as const, due_value: 10, valid_from: null }],
    statements: [],
    ...extra,
  };
}

function obligation(
  id: string,
  kind: Obligation['kind'],
  source_id: string,
  amount: number,
  first_date: IsoDate,
  count: number | null,
): Obligation {
  return { id, kind, source_id, amount, first_date, frequency: 'monthly', count, end_date: null, billed_count: null };
}

const basePortfolio: Portfolio = {
  owners: [
    { id: 'kisisel', name: 'Kişisel', color: '#19b5a8' },
    { id: COMPANY, name: 'Mavi Çini Atölyesi', color: '#4c7dff' },
  ],
  cards: [
    {
      owner_id: COMPANY,
      account: card('is', 8_000_000, 5, {
        tax_profile: 'commercial',
        min_payment_bp: 1000,
        statements: [
          {
            id: 'is-2026-11',
            period_start: null,
            period_end: '2026-11-05',
            statement_amount: 1_245_000,
            minimum_amount: null,
            due_date: null,
            entered_by: 'user',
          },
        ],
      }),
      rates: [{ rate_monthly_bp: 425, valid_from: null }],
    },
    {
      account: card('sahsi', 6_000_000, 12, {
        statements: [
          {
            id: 'sahsi-2026-11',
            period_start: null,
            period_end: '2026-11-12',
            statement_amount: 870_000,
            minimum_amount: 174_000,
            due_date: null,
            entered_by: 'user',
          },
        ],
      }),
    },
    { account: card('bonus', null, 10) },
  ],
  loans: [
    {
      id: 'kredi',
      principal: 9_000_000,
      installment_amount: 850_000,
      count: 12,
      first_date: '2026-07-20',
      frequency: 'monthly',
      drawn_on: '2026-06-20',
      tax_profile: 'individual',
      rates: [{ rate_monthly_bp: 250, valid_from: '2026-06-20', installment_amount: null }],
      balance_snapshots: [],
      early_close_fee_bp: null,
      paid_count: 4,
    },
  ],
  overdrafts: [
    {
      owner_id: 'kisisel',
      account: {
        source_id: 'kmh',
        tax_profile: 'individual',
        balance: 1_850_000,
        rates: [{ rate_monthly_bp: 425, valid_from: null }],
        terms: [{ charge_frequency: 'monthly', charge_day: 31, anchor_month: null, valid_from: '2026-01-01' }],
      },
    },
  ],
  obligations: [
    obligation('telefonTaksit', 'installment', 'sahsi', 250_000, '2026-09-12', 6),
    obligation('mobilya', 'installment', 'bank', 420_000, '2026-11-22', 9),
    { ...obligation('cek', 'cheque', 'bank', 2_500_000, '2026-11-28', 1), owner_id: COMPANY },
    obligation('senet', 'note', 'bank', 1_200_000, '2026-12-15', 1),
    obligation('elektrik', 'recurring', 'bank', 184_000, '2025-11-18', null),
    obligation('su', 'recurring', 'cash', 45_000, '2025-11-08', null),
    obligation('telefon', 'recurring', 'bank', 125_000, '2026-11-20', null),
    obligation('internet', 'recurring', 'bank', 65_000, '2026-11-13', null),
    obligation('kira', 'recurring', 'bank', 1_500_000, '2026-11-25', null),
  ],
  personal_debts: [
    {
      owner_id: 'kisisel',
      debt: {
        id: 'borc-selin',
        unit: 'TRY',
        principal: 1_500_000,
        open_ended: false,
        installment_amount: 500_000,
        count: 3,
        first_date: '2026-11-30',
        frequency: 'monthly',
        counterparty: 'Selin',
      },
      payments: [],
    },
    {
      owner_id: 'kisisel',
      debt: { id: 'borc-kerem', unit: 'TRY', principal: 1_000_000, open_ended: true, counterparty: 'Kerem' },
      payments: [{ paid_on: '2026-10-15', amount: 200_000 }],
    },
    {
      owner_id: 'kisisel',
      debt: { id: 'borc-arda', unit: 'USD', principal: 50_000, open_ended: true, counterparty: 'Arda' },
      payments: [],
    },
    {
      owner_id: 'kisisel',
      debt: { id: 'borc-nazli', unit: 'XAU_G', principal: 20_000, open_ended: true, counterparty: 'Nazlı' },
      payments: [],
    },
  ],
  fx_rates: [
    { unit: 'USD', rate_try: 4150, as_of: '2026-11-13', source: 'user' },
    { unit: 'XAU_G', rate_try: 321_540, as_of: '2026-11-13', source: 'user' },
  ],
  custom_holidays: [],
};

/**
 * Payments of the last occurrences of an obligation due before the sample
 * day, one per amount given (whole lira), oldest first.
 */
export function samplePayments(portfolio: Portfolio, obligationId: string, lira: readonly number[]): Payment[] {
  const found = (portfolio.obligations ?? []).find((o) => o.id === obligationId);
  if (!found) return [];
  const context = { today: sampleToday, rules: defaultRules, custom_holidays: [] };
  const due = obligationOccurrences(found, sampleToday, context, [])
    .filter((o) => o.key !== null && o.due_date !== null && o.due_date < sampleToday)
    .slice(-lira.length);
  return due.map((o, i) => ({
    id: `ornek-${obligationId}-${i}`,
    target_type: 'obligation_item' as const,
    target_id: itemIdOf(o.key!),
    paid_on: o.due_date!,
    kind: 'other' as const,
    amount: lira[i]! * 100,
  }));
}

// A year of electricity bills, and water bills that jump in the last two months.
const ELECTRICITY = [1600, 1950, 2240, 2310, 2080, 1720, 1450, 1380, 1620, 1890, 1760, 1540];
const WATER = [380, 395, 410, 400, 390, 420, 445, 460, 470, 455, 430, 1150, 1210];

let sample: Portfolio | null = null;

/**
 * The demo portfolio, made on first use and the same object after: its
 * payments are worked out by the engine, which a page opening the vault
 * never needs to do.
 */
export function samplePortfolio(): Portfolio {
  sample ??= {
    ...basePortfolio,
    payments: [...samplePayments(basePortfolio, 'elektrik', ELECTRICITY), ...samplePayments(basePortfolio, 'su', WATER)],
  };
  return sample;
}

const cardLabels: [string, Label][] = [
  [
    'is',
    {
      name: 'İş Kartı',
      bank_id: 'ziraat',
      bank: 'Ziraat',
      color: '#E30A17',
      last4: '4821',
      gradient: 'var(--grad-card-blue)',
      program: 'Bankkart',
      network: 'mastercard',
    },
  ],
  [
    'sahsi',
    {
      name: 'Şahsi Kart',
      bank_id: 'yapikredi',
      bank: 'Yapı Kredi',
      color: '#004990',
      last4: '9064',
      gradient: 'var(--grad-card-orange)',
      program: 'World',
      network: 'visa',
    },
  ],
  [
    'bonus',
    {
      name: 'Bonus',
      bank_id: 'garanti',
      bank: 'Garanti BBVA',
      color: '#00854A',
      last4: '2387',
      gradient: 'var(--grad-card-green)',
      program: 'Bonus',
      network: 'troy',
    },
  ],
];

/** The labels as stored; the demo store passes them through the gradient migration. */
export const sampleLabels: ReadonlyMap<string, Label> = new Map<string, Label>([
  ...cardLabels,
  ['kredi', { name: 'İhtiyaç Kredisi' }],
  // The two bills with a paid history change every month: each month is settled by what was paid.
  ['elektrik', { name: 'Elektrik', degisken: true }],
  ['telefon', { name: 'Telefon' }],
  ['internet', { name: 'İnternet' }],
  ['kira', { name: 'Kira' }],
  ['su', { name: 'Su', category: 'Su', degisken: true }],
  ['kmh', { name: 'Ek Hesap', bank_id: 'isbank', bank: 'İş Bankası' }],
  ['mobilya', { name: 'Mobilya taksiti', category: 'Alışveriş' }],
  ['telefonTaksit', { name: 'Telefon taksidi' }],
  ['cek', { name: 'Tedarikçi çeki' }],
  ['senet', { name: 'Araç senedi' }],
  ['borc-selin', { name: "Selin'e borç" }],
  ['borc-kerem', { name: 'Kerem (vadesiz)' }],
  ['borc-arda', { name: 'Arda (dolar)' }],
  ['borc-nazli', { name: 'Nazlı (altın)' }],
]);

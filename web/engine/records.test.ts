import { describe, expect, it } from 'vitest';
import { itemIdOf } from './item-id';
import { withPaidCount } from './loans';
import { defaultOwnerId } from './owners';
import type { Payment } from './payments';
import type { CardEntry, Loan, PersonalDebtEntry, Portfolio } from './portfolio';
import type { RecordData, RecordTables } from './records';
import { keyedWithSuffix, portfolioToTables, readPortfolio, tablesToPortfolio } from './records';

// What the vault keeps of a record: its data as canonical JSON (keys sorted,
// absent members dropped).
function canonical(value: unknown): unknown {
  if (Array.isArray(value)) return value.map((item) => (item === undefined ? null : canonical(item)));
  if (value !== null && typeof value === 'object') {
    const entries = Object.entries(value)
      .filter(([, member]) => member !== undefined)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
    return Object.fromEntries(entries.map(([key, member]) => [key, canonical(member)]));
  }
  return value;
}

const text = (value: unknown): string => JSON.stringify(canonical(value));

// The records as the vault stores them, keyed "entity id"; payment records
// are keyed by payment id, as the vault keys them.
function stored(records: RecordTables): Map<string, string> {
  const out = new Map<string, string>();
  for (const [entity, table] of records.tables) for (const [id, data] of table) out.set(`${entity} ${id}`, text(data));
  for (const payment of records.payments) out.set(`payments ${payment.id}`, text(payment));
  return out;
}

// Written, stored, listed and read back.
function reload(records: RecordTables): Portfolio {
  const tables = new Map<string, Map<string, RecordData>>();
  const payments = new Map<string, Payment>();
  for (const [key, json] of stored(records)) {
    const [entity, id] = [key.slice(0, key.indexOf(' ')), key.slice(key.indexOf(' ') + 1)];
    const data = JSON.parse(json) as RecordData;
    if (entity === 'payments') payments.set(id, data as unknown as Payment);
    else {
      if (!tables.has(entity)) tables.set(entity, new Map());
      tables.get(entity)!.set(id, data);
    }
  }
  return tablesToPortfolio({ tables, payments: [...payments.values()] });
}

const mainCard: CardEntry = {
  owner_id: 'sahip-2',
  account: {
    source_id: 'k1',
    limit: 5_000_000,
    tax_profile: 'individual',
    min_payment_bp: 2_500,
    terms: [
      { statement_day: 12, due_rule: 'offset_days', due_value: 10, valid_from: '2026-02-01' },
      { statement_day: 5, due_rule: 'fixed_day', due_value: 15, valid_from: null },
    ],
    statements: [
      { id: 'st-mart', period_start: '2026-02-13', period_end: '2026-03-12', statement_amount: 812_300, minimum_amount: 203_075, due_date: '2026-03-22', entered_by: 'user' },
      { id: 'st-import', period_start: null, period_end: null, statement_amount: 250_000, minimum_amount: null, due_date: null, entered_by: 'import' },
    ],
    installments: [{ obligation_id: 'tk-tv', installment_amount: 125_000, count: 6, first_date: '2026-01-12', billed_count: 2 }],
    balance_snapshots: [{ as_of: '2026-03-20', amount: 640_000, entered_by: 'bank' }],
  },
  rates: [{ rate_monthly_bp: 425, valid_from: null }],
};

// Optional members left out entirely, as a form may leave them.
const supplementaryCard = { account: { source_id: 'k2', limit: null, parent_card_id: 'k1', terms: [], statements: [] } } as CardEntry;

const loan: Loan = {
  id: 'L',
  owner_id: 'sahip-1',
  principal: 9_000_000,
  installment_amount: 850_000,
  count: 12,
  first_date: '2026-01-15',
  drawn_on: '2025-12-15',
  rates: [{ rate_monthly_bp: 250, valid_from: '2025-12-15', installment_amount: null }],
  balance_snapshots: [{ as_of: '2026-02-20', amount: 7_600_000, entered_by: 'bank' }],
  early_close_fee_bp: 200,
  paid_count: 3,
};

const dollarDebt: PersonalDebtEntry = {
  debt: { id: 'usd', unit: 'USD', principal: 150_000, open_ended: true, interest_rate_bp: 150, counterparty: 'Ahmet' },
  payments: [{ id: 'up-1', paid_on: '2026-02-02', amount: 20_000 }],
};

const installmentDebt: PersonalDebtEntry = {
  owner_id: 'sahip-1',
  debt: { id: 'D', unit: 'TRY', principal: 1_400_000, open_ended: false, installment_amount: 500_000, count: 3, first_date: '2026-01-10', frequency: 'monthly' },
  payments: [
    { paid_on: '2026-03-01', amount: 500 },
    { id: 'dp-2', paid_on: '2026-02-10', amount: 500_000, item_number: 1 },
  ],
};

const cardPayment: Payment = {
  id: 'pay-1',
  target_type: 'statement',
  target_id: itemIdOf({ kind: 'card', source_id: 'k1', period: '2026-03' }),
  paid_on: '2026-03-18',
  kind: 'partial',
  amount: 300_000,
};

const everything: Portfolio = {
  owners: [
    { id: 'sahip-1', name: 'Ayşe', color: '#0a7' },
    { id: 'sahip-2', name: 'Şirket', color: null, archived: true, silindi: '2026-03-01' },
  ],
  cards: [mainCard, supplementaryCard],
  overdrafts: [
    {
      account: {
        source_id: 'kmh',
        tax_profile: 'commercial',
        balance: 1_000_000,
        terms: [{ charge_frequency: 'quarterly', charge_day: 31, anchor_month: 3, valid_from: '2025-01-01' }],
        balance_snapshots: [{ as_of: '2026-02-11', amount: 1_500_000, entered_by: 'user' }],
        rates: [{ rate_monthly_bp: 500, valid_from: '2025-01-01' }],
        charges: [{ charge_date: '2025-12-31', computed_amount: 12_000, charged_amount: 12_100, capitalized: true, paid_from: null }],
      },
      periods: [{ charge_date: '2026-03-31', period_start: '2025-12-31', days: null }],
    },
  ],
  loans: [loan],
  obligations: [
    { id: 'ev', kind: 'installment', name: 'Mobilya', source_id: 'bank', amount: 250_000, first_date: '2026-01-20', count: 10, end_date: null, billed_count: null },
    { id: 'kira', owner_id: 'sahip-2', kind: 'recurring', name: 'Kira', source_id: null, amount: 1_800_000, first_date: null, count: null, end_date: null, billed_count: null },
    { id: 'cek', kind: 'cheque', source_id: null, amount: 4_000_000, first_date: '2026-05-05', frequency: 'monthly', count: null, end_date: null, billed_count: null },
    { id: 'senet', kind: 'note', source_id: null, amount: null, first_date: '2026-06-30', count: 1, end_date: null, billed_count: null },
    { id: 'telefon', kind: 'installment', source_id: 'k1', amount: 90_000, first_date: null, count: 12, end_date: null, billed_count: 4 },
  ],
  personal_debts: [installmentDebt, dollarDebt],
  payments: [cardPayment],
  fx_rates: [
    { unit: 'USD', rate_try: 3_850, as_of: '2026-03-02', source: 'user' },
    { unit: 'USD', rate_try: 3_860, as_of: '2026-03-02', source: 'user', source_ref: 'elle' },
  ],
  custom_holidays: [{ date: '2026-04-10', name: 'Şirket tatili', closes_banks: true }, { date: '2026-04-11' }],
};

describe('records round trip', () => {
  it('starts from a portfolio that fills every entity', () => {
    expect([...portfolioToTables(everything).tables].filter(([, table]) => table.size === 0)).toEqual([]);
  });

  it('writes the same records again after a load, derived payments included', () => {
    const first = portfolioToTables(everything);
    const second = portfolioToTables(reload(first));
    expect(stored(second)).toEqual(stored(first));
    expect(stored(portfolioToTables(reload(second)))).toEqual(stored(first));
  });

  it('repeats a debt payment already listed only as an identical copy', () => {
    const { payments } = portfolioToTables(reload(portfolioToTables(everything)));
    const byId = new Map<string, string[]>();
    for (const payment of payments) byId.set(payment.id, [...(byId.get(payment.id) ?? []), text(payment)]);
    expect(byId.get('D|pay|debt|2026-03-01|500')).toHaveLength(2);
    for (const copies of byId.values()) expect(new Set(copies).size).toBe(1);
  });

  it('leaves the portfolio it writes unchanged', () => {
    const before = JSON.stringify(everything);
    portfolioToTables(everything);
    expect(JSON.stringify(everything)).toBe(before);
  });
});

describe('writing', () => {
  const { tables, payments } = portfolioToTables(everything);
  const ids = (entity: string) => [...(tables.get(entity)?.keys() ?? [])];

  it('suffixes repeated keys within one list', () => {
    expect(ids('fx_rates')).toEqual(['USD|2026-03-02|user', 'USD|2026-03-02|user|1']);
    const three = [{ k: 'a' }, { k: 'b' }, { k: 'a' }, { k: 'a' }];
    expect(keyedWithSuffix(three, (row) => row.k).map((row) => row.id)).toEqual(['a', 'b', 'a|1', 'a|2']);
  });

  it('names detail records after their item', () => {
    expect(ids('card_terms')).toEqual(['k1|terms|2026-02-01', 'k1|terms|start']);
    expect(ids('rates')).toEqual(['k1|rate|contract|start', 'kmh|rate|overdraft|2025-01-01', 'L|rate|contract|2025-12-15']);
    expect(ids('balance_snapshots')).toEqual(['k1|snap|2026-03-20', 'kmh|snap|2026-02-11', 'L|snap|2026-02-20']);
    expect(ids('overdraft_charges')).toEqual(['kmh|charge|2025-12-31']);
    expect(ids('overdraft_periods')).toEqual(['kmh|period|2026-03-31']);
    expect(ids('holidays')).toEqual(['custom|2026-04-10', 'custom|2026-04-11']);
  });

  it('stores a card installment as a plan paid by the card, with no owner', () => {
    expect(tables.get('obligations')!.get('tk-tv')).toEqual({
      kind: 'installment',
      name: null,
      source_id: 'k1',
      unit: 'TRY',
      installment_amount: 125_000,
      first_date: '2026-01-12',
      frequency: 'monthly',
      count: 6,
      end_date: null,
      billed_count: 2,
    });
  });

  it('sets owners on sources and obligations, positions on owners', () => {
    expect(tables.get('sources')!.get('k1')!.owner_id).toBe('sahip-2');
    expect(tables.get('sources')!.get('k2')).toEqual({
      type: 'card',
      limit: null,
      parent_card_id: 'k1',
      tax_profile: null,
      min_payment_bp: null,
      inactive: false,
    });
    expect(tables.get('obligations')!.get('L')!.owner_id).toBe('sahip-1');
    expect(tables.get('obligations')!.get('kira')!.owner_id).toBe('sahip-2');
    expect(tables.get('owners')!.get('sahip-1')).toEqual({ name: 'Ayşe', color: '#0a7', archived: false, position: 0 });
    expect(tables.get('owners')!.get('sahip-2')).toEqual({ name: 'Şirket', color: null, archived: true, silindi: '2026-03-01', position: 1 });
  });

  it('derives a settled-installment record per paid loan installment and a record per debt payment', () => {
    expect(payments.map((payment) => payment.id)).toEqual([
      'pay-1',
      'L|paid|1',
      'L|paid|2',
      'L|paid|3',
      'D|pay|debt|2026-03-01|500',
      'dp-2',
      'up-1',
    ]);
    expect(payments[3]).toEqual({
      id: 'L|paid|3',
      target_type: 'obligation_item',
      target_id: itemIdOf({ kind: 'installment', obligation_id: 'L', number: 3 }),
      paid_on: '2026-01-15',
      kind: 'mark_paid',
      amount: null,
    });
    expect(Object.keys(payments[5]!)).toEqual(['id', 'target_type', 'target_id', 'paid_on', 'kind', 'amount']);
    expect(payments[4]).toMatchObject({ target_id: 'D', kind: 'other', amount: 500 });
    expect(payments[5]!.target_id).toBe(itemIdOf({ kind: 'installment', obligation_id: 'D', number: 1 }));

    const undated = portfolioToTables({ loans: [{ ...loan, first_date: null, paid_count: 1 }] }).payments;
    expect(undated[0]!.paid_on).toBe('1900-01-01');
  });

  it('keeps a stored settled-installment record when the loan is written again after its first date changed', () => {
    const stored = portfolioToTables({ loans: [{ ...loan, paid_count: 1 }] }).payments;
    const edited = portfolioToTables({ loans: [{ ...loan, first_date: '2026-02-20', paid_count: 2 }], payments: stored }).payments;
    expect(edited.map((payment) => payment.id)).toEqual(['L|paid|1', 'L|paid|2']);
    expect(edited[0]).toEqual(stored[0]);
    expect(edited[1]!.paid_on).toBe('2026-02-20');
  });

  it('suffixes debt payments that share a key', () => {
    const twice: PersonalDebtEntry = { ...installmentDebt, payments: [{ paid_on: '2026-03-01', amount: 500 }, { paid_on: '2026-03-01', amount: 500 }] };
    expect(portfolioToTables({ personal_debts: [twice] }).payments.map((payment) => payment.id)).toEqual([
      'D|pay|debt|2026-03-01|500',
      'D|pay|debt|2026-03-01|500|1',
    ]);
  });

  it.each<[string, Portfolio, string]>([
    ['a loan paid into without a valid first date', { loans: [{ ...loan, first_date: '2026-13-01' }] }, 'geçersiz tarih: 2026-13-01'],
    [
      'a debt payment for installment 0',
      { personal_debts: [{ ...installmentDebt, payments: [{ paid_on: '2026-03-01', amount: 5, item_number: 0 }] }] },
      "taksit sırası 1'den başlar",
    ],
  ])('fails on %s', (_, portfolio, message) => {
    expect(() => portfolioToTables(portfolio)).toThrow(new RangeError(message));
  });
});

describe('reading', () => {
  const loaded = reload(portfolioToTables(everything));

  it('puts card terms in id order, the undated row after the dated ones', () => {
    expect(loaded.cards![0]!.account.terms.map((row) => row.valid_from)).toEqual(['2026-02-01', null]);
  });

  it('brings card installments back as plans paid by the card', () => {
    expect(loaded.cards![0]!.account.installments).toBeUndefined();
    expect(loaded.obligations!.find((obligation) => obligation.id === 'tk-tv')).toMatchObject({
      kind: 'installment',
      source_id: 'k1',
      amount: 125_000,
      frequency: 'monthly',
      billed_count: 2,
    });
  });

  it('derives the loan paid count again from its records', () => {
    const read = loaded.loans![0]!;
    expect(read.paid_count).toBeUndefined();
    expect(withPaidCount(read, loaded.payments!).paid_count).toBe(3);
  });

  it("gives a debt payment back both in the payment list and in the debt's payments", () => {
    const debt = loaded.personal_debts!.find((entry) => entry.debt.id === 'D')!;
    expect(debt.payments).toEqual(
      expect.arrayContaining([
        { id: 'D|pay|debt|2026-03-01|500', paid_on: '2026-03-01', amount: 500 },
        { id: 'dp-2', paid_on: '2026-02-10', amount: 500_000, item_number: 1 },
      ]),
    );
    expect(loaded.payments!.some((payment) => payment.id === 'D|pay|debt|2026-03-01|500')).toBe(true);
  });

  it("takes a payment listed twice into the debt's payments once", () => {
    // The writer lists a debt payment a load already placed in the payment
    // list twice; read back as it is, the debt must not count it twice, nor
    // may the next save store the copy under an id of its own.
    const written = portfolioToTables(loaded);
    const read = tablesToPortfolio(written);
    const debt = read.personal_debts!.find((entry) => entry.debt.id === 'D')!;
    expect(debt.payments.map((payment) => payment.id).sort()).toEqual(['D|pay|debt|2026-03-01|500', 'dp-2']);
    expect(stored(portfolioToTables(read))).toEqual(stored(written));
  });

  // Two copies of one id, one aimed at the debt, listed in either order: the
  // copy every reader keeps decides, not the one aimed at the debt.
  it.each<[string, number, number, string[]]>([
    ['the kept copy is aimed at the debt', 100, 50, ['twice']],
    ['the kept copy is aimed elsewhere', 50, 100, []],
  ])("takes a payment listed twice with different targets into the debt's payments as read: %s", (_name, toDebt, elsewhere, ids) => {
    const copy = (target_id: string, amount: number): Payment => ({ id: 'twice', target_type: 'obligation_item', target_id, paid_on: '2026-02-05', kind: 'other', amount });
    for (const payments of [
      [copy('usd', toDebt), copy('kira', elsewhere)],
      [copy('kira', elsewhere), copy('usd', toDebt)],
    ]) {
      const read = tablesToPortfolio({ ...portfolioToTables({ ...everything, payments: [] }), payments });
      const debt = read.personal_debts!.find((entry) => entry.debt.id === 'usd')!;
      expect(debt.payments.map((payment) => payment.id).filter((id) => id === 'twice')).toEqual(ids);
    }
  });

  it("leaves a reversed debt payment out of the debt's payments, not out of the list", () => {
    const reversal: Payment = {
      id: 'rev-1',
      target_type: 'obligation_item',
      target_id: 'usd',
      paid_on: '2026-02-03',
      kind: 'reversal',
      amount: null,
      reverses: 'up-1',
    };
    const records = portfolioToTables({ ...everything, payments: [cardPayment, reversal] });
    const read = tablesToPortfolio(records);
    expect(read.personal_debts!.find((entry) => entry.debt.id === 'usd')!.payments).toEqual([]);
    expect(read.payments).toBe(records.payments);
  });

  it('reads the stored fields into the model', () => {
    expect(loaded.owners).toEqual([
      { id: 'sahip-1', name: 'Ayşe', color: '#0a7' },
      { id: 'sahip-2', name: 'Şirket', color: null, archived: true, silindi: '2026-03-01' },
    ]);
    expect(loaded.overdrafts![0]!.account.charges).toEqual(everything.overdrafts![0]!.account.charges);
    expect(loaded.personal_debts!.find((entry) => entry.debt.id === 'usd')!.debt).toEqual(dollarDebt.debt);
    expect(loaded.fx_rates).toEqual(everything.fx_rates);
    expect(loaded.custom_holidays).toEqual([
      { date: '2026-04-10', name: 'Şirket tatili', closes_banks: true },
      { date: '2026-04-11', closes_banks: false },
    ]);
  });

  const tables = (entries: Record<string, Record<string, RecordData>>): RecordTables => ({
    tables: new Map(Object.entries(entries).map(([entity, rows]) => [entity, new Map(Object.entries(rows))])),
    payments: [],
  });

  it('orders owners by position and skips bank accounts', () => {
    const read = tablesToPortfolio(
      tables({
        owners: { a: { name: 'A', position: 2 }, b: { name: 'B', position: 0 }, c: { name: 'C', position: 1 } },
        sources: { h: { type: 'bank_account' } },
      }),
    );
    expect(read.owners!.map((owner) => owner.id)).toEqual(['b', 'c', 'a']);
    expect(read.cards).toEqual([]);
    const none = tablesToPortfolio(tables({}));
    expect(none.owners).toBeUndefined();
    expect(defaultOwnerId(none)).toBeNull();
  });

  const card = { type: 'card', limit: null };
  it('reads items with ids of other forms first, then time-ordered ids in the order they were made', () => {
    // Time-ordered ids begin with their millisecond; the second was made first.
    const later = '019b1c00-0000-7000-8000-000000000001';
    const earlier = '019b1b00-0000-7fff-bfff-ffffffffffff';
    const legacy = 'e0c2a1d4-5b6f-4c3a-9d8e-7f6a5b4c3d2e';
    const loan = { kind: 'loan', count: 3 };
    const read = tablesToPortfolio(
      tables({
        obligations: { [later]: loan, zz: loan, [earlier]: loan, [legacy]: loan },
        sources: { [later]: card, [legacy]: card, 'kart-1': card },
      }),
    );
    expect(read.loans!.map((l) => l.id)).toEqual([legacy, 'zz', earlier, later]);
    expect(read.cards!.map((c) => c.account.source_id)).toEqual([legacy, 'kart-1', later]);
  });

  it.each<[string, Record<string, Record<string, RecordData>>, string]>([
    ['a source of an unknown type', { sources: { x: { type: 'wallet' } } }, 'bilinmeyen kaynak türü: wallet'],
    ['a source without a type', { sources: { x: {} } }, 'type metin olmalı'],
    ['an obligation of an unknown kind', { obligations: { x: { kind: 'lease' } } }, 'bilinmeyen yükümlülük türü: lease'],
    ['a statement without entered_by', { sources: { k: card }, statements: { s: { source_id: 'k', statement_amount: 5 } } }, 'entered_by metin olmalı'],
    ['a statement without an amount', { sources: { k: card }, statements: { s: { source_id: 'k', entered_by: 'user' } } }, 'statement_amount sayı olmalı'],
    ['a limit given as text', { sources: { k: { type: 'card', limit: '5000' } } }, 'limit sayı olmalı'],
    ['a loan without a count', { obligations: { l: { kind: 'loan' } } }, 'count sayı olmalı'],
    [
      'a loan rate without valid_from',
      { obligations: { l: { kind: 'loan', count: 3 } }, rates: { r: { target_type: 'obligation', target_id: 'l', rate_monthly_bp: 200 } } },
      'valid_from metin olmalı',
    ],
    ['an overdraft without a balance', { sources: { o: { type: 'overdraft', tax_profile: 'individual' } } }, 'balance sayı olmalı'],
    ['an owner without a name', { owners: { a: { position: 0 } } }, 'name metin olmalı'],
    ['two owners, one without a position', { owners: { a: { name: 'A', position: 0 }, b: { name: 'B' } } }, 'position sayı olmalı'],
  ])('fails on %s', (_, entries, message) => {
    expect(() => tablesToPortfolio(tables(entries))).toThrow(new RangeError(message));
  });

  it.each([
    ['in id order', ['s-1', 's-2', 's-3']],
    ['out of id order', ['s-3', 's-1', 's-2']],
  ])('reads statements held %s in id order', (_name, held) => {
    const statement = { source_id: 'k', statement_amount: 5, entered_by: 'user' };
    const read = tablesToPortfolio(tables({ sources: { k: card }, statements: Object.fromEntries(held.map((id) => [id, statement])) }));
    expect(read.cards![0]!.account.statements.map((s) => s.id)).toEqual(['s-1', 's-2', 's-3']);
  });

  it('accepts a single owner without a position', () => {
    expect(tablesToPortfolio(tables({ owners: { a: { name: 'A' } } })).owners).toEqual([{ id: 'a', name: 'A', color: null }]);
  });
});

describe('reading what can be read', () => {
  const tables = (): RecordTables => {
    const written = portfolioToTables(everything);
    return { tables: new Map([...written.tables].map(([entity, table]) => [entity, new Map(table)])), payments: written.payments };
  };

  it('reads a sound portfolio whole, as the strict reader does', () => {
    const read = readPortfolio(tables());
    expect(read.setAside).toEqual([]);
    expect(read.portfolio).toEqual(tablesToPortfolio(tables()));
  });

  // One stored value out of range each: that item is set aside with every
  // record stored for it, and every other item is read.
  it.each<[string, string, string, RecordData, string, number]>([
    ['a due day of 40', 'card_terms', 'k1|terms|start', { due_value: 40 }, 'due_value 1-31 olmalı: 40', 7],
    ['a negative statement', 'statements', 'st-mart', { statement_amount: -1 }, 'statement_amount negatif olamaz', 7],
    ['a negative minimum payment', 'statements', 'st-mart', { minimum_amount: -5 }, 'minimum_amount negatif olamaz', 7],
    ['a statement due on 2026-02-30', 'statements', 'st-mart', { due_date: '2026-02-30' }, 'due_date geçersiz tarih: 2026-02-30', 7],
    ['a card rate of 2.5 basis points', 'rates', 'k1|rate|contract|start', { rate_monthly_bp: 2.5 }, 'geçersiz oran: 2.5', 7],
    ['a negative loan rate', 'rates', 'L|rate|contract|2025-12-15', { rate_monthly_bp: -1 }, 'geçersiz oran: -1', 3],
    ['a loan rate from 2025-13-01', 'rates', 'L|rate|contract|2025-12-15', { valid_from: '2025-13-01' }, 'valid_from geçersiz tarih: 2025-13-01', 3],
    ['an overdraft charged on day 0', 'overdraft_terms', 'kmh|terms|2025-01-01', { charge_day: 0 }, 'geçersiz tahsil günü: 0', 6],
    ['a loan of 1e9 installments', 'obligations', 'L', { count: 1e9 }, 'count 1-1200 olmalı: 1000000000', 3],
    ['a loan drawn on 2026-02-30', 'obligations', 'L', { drawn_on: '2026-02-30' }, 'drawn_on geçersiz tarih: 2026-02-30', 3],
    ['a personal debt of nothing', 'obligations', 'usd', { principal: 0 }, 'principal sıfır olamaz', 1],
    ['installments beyond the debt', 'obligations', 'D', { installment_amount: 800_000 }, 'taksitler ana borcu aşıyor', 1],
    ['a cheque of an unknown frequency', 'obligations', 'cek', { frequency: 'daily' }, 'frequency geçersiz: daily', 1],
    ['an exchange rate of 0', 'fx_rates', 'USD|2026-03-02|user', { rate_try: 0 }, 'rate_try sıfır olamaz', 1],
    ['a holiday in month 13', 'holidays', 'custom|2026-04-10', { date: '2026-13-10' }, 'date geçersiz tarih: 2026-13-10', 1],
  ])('%s', (_name, entity, id, change, reason, records) => {
    const input = tables();
    const table = input.tables.get(entity)!;
    table.set(id, { ...table.get(id)!, ...change });
    const read = readPortfolio(input);
    expect(read.setAside.map((r) => r.reason)).toEqual(new Array(records).fill(reason));
    const sound = tablesToPortfolio(tables());
    const count = (p: Portfolio) =>
      (p.cards?.length ?? 0) + (p.overdrafts?.length ?? 0) + (p.loans?.length ?? 0) + (p.obligations?.length ?? 0) +
      (p.personal_debts?.length ?? 0) + (p.fx_rates?.length ?? 0) + (p.custom_holidays?.length ?? 0);
    expect(count(read.portfolio)).toBe(count(sound) - 1);
  });

  it('sets aside a record whose data is no object and reads the rest, leaving the tables it was given as they were', () => {
    const input = tables();
    input.tables.get('fx_rates')!.set('x', [1, 2] as unknown as RecordData);
    const read = readPortfolio(input);
    expect(read.setAside).toEqual([{ entity: 'fx_rates', id: 'x', reason: 'kayıt verisi nesne değil' }]);
    expect(read.portfolio).toEqual(tablesToPortfolio(tables()));
    expect(input.tables.get('fx_rates')!.has('x')).toBe(true);
  });

  // Records this version reads past: the tolerant reader names each with its
  // own, so that the caller keeps them as stored; the strict one leaves them out.
  it.each<[string, Record<string, Record<string, RecordData>>, string[]]>([
    [
      'a bank account with its balance',
      {
        sources: { banka: { type: 'bank_account', owner_id: 'sahip-1' } },
        balance_snapshots: { 'banka|snap|2026-03-01': { target_type: 'source', target_id: 'banka', as_of: '2026-03-01', amount: 5, entered_by: 'user' } },
      },
      ['balance_snapshots/banka|snap|2026-03-01', 'sources/banka'],
    ],
    ['an official holiday', { holidays: { 'official|2026-04-23': { date: '2026-04-23', kind: 'official', half_day: false } } }, ['holidays/official|2026-04-23']],
    [
      'a statement and terms whose card is gone',
      {
        statements: { 'st-yetim': { source_id: 'yok', statement_amount: 5, entered_by: 'user' } },
        card_terms: { 'yok|terms|start': { source_id: 'yok', statement_day: 5 } },
      },
      ['card_terms/yok|terms|start', 'statements/st-yetim'],
    ],
    ['overdraft terms kept under a card', { overdraft_terms: { 'k1|terms|2026-01-01': { source_id: 'k1', charge_frequency: 'monthly', charge_day: 1, valid_from: '2026-01-01' } } }, ['overdraft_terms/k1|terms|2026-01-01']],
    ['a rate of a plan that is gone', { rates: { 'yok|rate|contract|start': { target_type: 'obligation', target_id: 'yok', rate_monthly_bp: 100 } } }, ['rates/yok|rate|contract|start']],
  ])('sets aside %s and reads the rest', (_name, added, named) => {
    const input = tables();
    for (const [entity, rows] of Object.entries(added)) {
      const table = input.tables.get(entity) ?? new Map<string, RecordData>();
      input.tables.set(entity, table);
      for (const [id, data] of Object.entries(rows)) table.set(id, data);
    }
    const read = readPortfolio(input);
    expect(read.setAside.map((r) => `${r.entity}/${r.id}`).sort()).toEqual(named);
    expect(read.portfolio).toEqual(tablesToPortfolio(tables()));
    expect(tablesToPortfolio(input)).toEqual(read.portfolio);
  });

  it('the strict reader still fails on the first bad field', () => {
    const input = tables();
    input.tables.get('obligations')!.set('x', { kind: 'yeni' });
    expect(() => tablesToPortfolio(input)).toThrow('bilinmeyen yükümlülük türü: yeni');
    expect(readPortfolio(input).setAside).toEqual([{ entity: 'obligations', id: 'x', reason: 'bilinmeyen yükümlülük türü: yeni' }]);
  });
});

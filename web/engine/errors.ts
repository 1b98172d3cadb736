// Typed failures of the finance engine. Dates, months, item references,
// divisions and rule lookups fail with a plain RangeError carrying a Turkish
// message; amounts and totals fail with these two classes so that a caller
// can tell a bad figure from a bad argument by `code`.

export type MoneyErrorCode = 'non_integer_money' | 'unsafe_integer' | 'negative_amount' | 'zero_payment';

export class MoneyError extends Error {
  override readonly name = 'MoneyError';
  readonly code: MoneyErrorCode;

  constructor(code: MoneyErrorCode, message?: string) {
    super(message ?? code);
    this.code = code;
  }
}

export type TotalsErrorCode = 'unknown_with_amount' | 'invalid_status' | 'invalid_threshold' | 'labels_mismatch';

export class TotalsError extends Error {
  override readonly name = 'TotalsError';
  readonly code: TotalsErrorCode;

  constructor(code: TotalsErrorCode, message?: string) {
    super(message ?? code);
    this.code = code;
  }
}

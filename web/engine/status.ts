// The certainty vocabulary shared by every computed figure.

// "exact": entered, or derived from entered figures without estimating.
// "estimated": computed from rules, rates or projections.
// "unverified": taken from data that cannot be tied to a period.
// "unknown": no amount can be given; the amount is then null.
export type AmountStatus = 'exact' | 'estimated' | 'unverified' | 'unknown';

// Status of a sum: "INCOMPLETE" when any part is unknown (the total is then a
// subtotal of the known parts), else "ESTIMATED" when any part is estimated or
// unverified, else "EXACT".
export type TotalsStatus = 'EXACT' | 'ESTIMATED' | 'INCOMPLETE';

// Who entered a figure: the user, copied from a bank document, or an import.
export type EnteredBy = 'user' | 'bank' | 'import';

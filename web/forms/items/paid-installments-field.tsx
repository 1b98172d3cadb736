// "Ödenmiş taksit": asked when an installment plan's first date lies in the
// past. It starts at the installments due before today (in an edit, at those
// already paid) until the user types another number.

import { scheduleDate, type IsoDate } from '../../engine';
import { installmentsDueBefore } from '../../state/paid-installments';
import { errorResult, okResult, type FieldResult } from '../fields/field-result';
import { fieldId } from '../fields/form-errors';
import { FormField, SuffixInput } from '../kit/fields';

/** The schedule a form describes: its first date and count as typed. */
export interface TypedSchedule {
  first: string;
  count: string;
}

/** A schedule that started before today: how many installments it has and how many fell due before today. */
export interface PastSchedule {
  count: number;
  dueBefore: number;
}

const ISO_DATE = /^\d{4}-\d{2}-\d{2}$/;
const LONGEST = 1200;

export function pastScheduleOf(typed: TypedSchedule | null, today: IsoDate): PastSchedule | null {
  if (!typed || !ISO_DATE.test(typed.first) || typed.first >= today) return null;
  const count = /^\d{1,4}$/.test(typed.count.trim()) ? Number(typed.count.trim()) : 0;
  if (count < 1 || count > LONGEST) return null;
  const dates: IsoDate[] = [];
  for (let k = 0; k < count; k++) dates.push(scheduleDate(typed.first, 'monthly', k));
  return { count, dueBefore: installmentsDueBefore(dates, today) };
}

/** The typed number (or the default while nothing is typed), from 0 to the count. */
export function readPaidInstallments(typed: string | null, past: PastSchedule): FieldResult<number> {
  const text = (typed ?? String(past.dueBefore)).trim();
  const n = /^\d{1,4}$/.test(text) ? Number(text) : -1;
  return n >= 0 && n <= past.count ? okResult(n) : errorResult(`0 ile ${past.count} arasında bir sayı yaz`);
}

export interface PaidInstallmentsProps {
  past: PastSchedule | null;
  typed: string | null;
  error: string | undefined;
  onInput(text: string): void;
}

export function PaidInstallmentsField({ past, typed, error, onInput }: PaidInstallmentsProps) {
  if (!past) return null;
  return (
    <FormField k="paid" label="Ödenmiş taksit" error={error} hint="İlk taksit geçmişte: bu kadarı vadesinde ödenmiş sayılır">
      <SuffixInput
        id={fieldId('paid')}
        name="paid"
        value={typed ?? String(past.dueBefore)}
        onInput={(e) => onInput((e.currentTarget as HTMLInputElement).value)}
        inputMode="numeric"
        suffix="taksit"
        aria-invalid={error ? true : undefined}
        aria-describedby={`${fieldId('paid')}-not`}
      />
    </FormField>
  );
}

// "Hareketler": the dated log of what was recorded, newest first, by month,
// filtered by record and by type. The rows are worked out once per state,
// day and profile and kept with the state; the filters only pick among them.
// Rows not yet kept are worked out after the screen's first frame, a slice
// at a time, the list showing as busy meanwhile. A long log is drawn in
// steps, each further step as the end of the drawn rows scrolls near or the
// keyboard reaches it, so that a filter change never waits for thousands of rows.
// The record filter's choices, every record sorted by name, come a frame after
// the rows they are read from.

import { useEffect, useMemo, useState } from 'preact/hooks';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { monthTitle } from '../../text/date-labels';
import { weekdayShort } from '../../text/display-texts';
import { FIRST_STEP, useDrawnInSteps } from '../../ui/drawn-in-steps';
import { Icon } from '../../ui/icon';
import { renderEstimated } from '../../ui/render-estimated';
import { runAfterNextFrame } from '../../ui/next-frame';
import { runFor, runInSlices } from '../../ui/run-in-slices';
import { Segmented, type SegmentOption } from '../../ui/segmented';
import { transactionTypes, type Transaction, type TransactionType } from '../../views/transactions';
import { keptRecordChoices, monthsOf, recordChoicesIfKept, shownRows, transactionsFigures, type RecordChoice } from './transaction-filters';
import './transactions.css';

/** The picture of each type of row. */
export const TYPE_VISUALS: Readonly<Record<TransactionType, { icon: string; bg: string }>> = Object.freeze({
  odeme: { icon: 'wallet', bg: 'var(--k-recurring)' },
  geri: { icon: 'repeat', bg: 'var(--k-neutral)' },
  ekstre: { icon: 'receipt', bg: 'var(--k-card)' },
  bakiye: { icon: 'card', bg: 'var(--k-overdraft)' },
  oran: { icon: 'chart', bg: 'var(--k-cheque)' },
  arsiv: { icon: 'stack', bg: 'var(--k-neutral)' },
});

const TYPE_OPTIONS: readonly SegmentOption<TransactionType | ''>[] = [
  { value: '', title: 'Tümü' },
  ...transactionTypes.map((type) => ({ value: type.id, title: type.title })),
];

export function rowAccessibleName(row: Transaction): string {
  // Starts with what the row shows (day and weekday, name, kind, amount) for
  // those who speak to the page; the date with its month comes last.
  const parts = [`${Number(row.date.slice(8, 10))} ${weekdayShort(row.date)}`, row.name, row.label];
  if (row.amount !== null) parts.push(row.amount);
  parts.push(row.dateText);
  return parts.join(', ');
}

function Row({ row, onOpen }: { row: Transaction; onOpen(ref: string): void }) {
  const visual = TYPE_VISUALS[row.type];
  return (
    <li data-step-row>
      <button
        type="button"
        class={`hr-row t-${row.type}${row.muted ? ' muted' : ''}`}
        aria-label={rowAccessibleName(row)}
        onClick={() => onOpen(row.ref)}
      >
        <span class="hr-date">
          <b>{Number(row.date.slice(8, 10))}</b> <small>{weekdayShort(row.date)}</small>
        </span>{' '}
        <span class="hr-icon" aria-hidden="true" style={{ background: visual.bg }}>
          <Icon name={visual.icon} size={15} />
        </span>{' '}
        <span class="hr-main">
          <b title={row.name}>{row.name}</b> <small title={row.label}>{row.label}</small>
        </span>{' '}
        <span class="hr-amt num">{renderEstimated(row.amount ?? '')}</span>
      </button>
    </li>
  );
}

const NO_ROWS: readonly Transaction[] = Object.freeze([]);

/**
 * The records to choose from. Rows not seen before have their choices sorted
 * in a task after the frame that draws them; until then only the chosen
 * record is offered beside "Bütün kayıtlar".
 */
function useRecordChoices(rows: readonly Transaction[], ref: string): readonly RecordChoice[] {
  const [, setMade] = useState<readonly RecordChoice[] | null>(null);
  useEffect(() => {
    if (rows === NO_ROWS || recordChoicesIfKept(rows)) return;
    return runAfterNextFrame(() => setMade(keptRecordChoices(rows)));
  }, [rows]);
  const kept = recordChoicesIfKept(rows);
  if (kept) return kept;
  const chosen = ref === '' ? undefined : rows.find((row) => row.ref === ref);
  return chosen ? [{ ref, name: chosen.name }] : [];
}
// Time the rows may take in the screen's first frame.
const IN_FIRST_FRAME_MS = 8;

/** Rows drawn in each further step, as the end of the drawn rows comes near. */
export const ROWS_PER_PART = 60;

export function TransactionsScreen() {
  const { data, ctx } = useAppState();
  const { sahip, open } = useAppNavigation();
  const [ref, setRef] = useState('');
  const [type, setType] = useState<TransactionType | ''>('');

  const figures = transactionsFigures({ data, ctx, sahip });
  const { source } = figures;
  // A small log is worked out within the first frame; a longer one goes on
  // after it, in slices.
  const work = useMemo(() => figures.steps(), [source, ctx]);
  const listed = figures.kept() ?? runFor(work, IN_FIRST_FRAME_MS)?.value;
  const [, setListed] = useState<Transaction[] | null>(null);
  useEffect(() => {
    if (figures.kept()) return;
    return runInSlices(work, setListed);
  }, [work]);
  const rows = listed ?? NO_ROWS;
  const choices = useRecordChoices(rows, ref);
  const shown = useMemo(() => shownRows(rows, ref, type), [rows, ref, type]);
  // The months' rows are drawn in steps as one list; a new list starts again with the first step.
  const steps = useDrawnInSteps(shown.length, 'div', shown, ROWS_PER_PART, FIRST_STEP);
  const months = useMemo(() => monthsOf(shown.slice(0, steps.shown)), [shown, steps.shown]);
  const openDetail = (id: string) => open({ type: 'detail', ref: id });

  return (
    <div class="screen hr" onFocusIn={steps.onFocusIn}>
      <header class="screen-head">
        <h1>Hareketler</h1>
        <p>Ödemeler, ekstreler ve değişiklikler</p>
      </header>
      <section class="hr-filters">
        <select
          aria-label="Kayıt"
          title={choices.find((choice) => choice.ref === ref)?.name ?? 'Bütün kayıtlar'}
          value={ref}
          onChange={(event) => setRef(event.currentTarget.value)}
        >
          <option value="">Bütün kayıtlar</option>
          {choices.map((choice) => (
            <option key={choice.ref} value={choice.ref}>
              {choice.name}
            </option>
          ))}
        </select>
        <Segmented<TransactionType | ''> label="Tür" class="hr-seg" options={TYPE_OPTIONS} value={type} onChange={setType} />
        {listed && <span class="hr-count">{shown.length} hareket</span>}
      </section>
      {!listed && <div class="hr-yukleniyor" aria-busy="true" />}
      {listed && shown.length === 0 && <p class="hr-empty">Bu süzgeçte hareket yok.</p>}
      {months.map(({ month, rows: monthRows }) => (
        <section class="panel hr-month" key={month}>
          <h2>{monthTitle(month)}</h2>
          <ul>
            {monthRows.map((row) => (
              <Row key={row.id} row={row} onOpen={openDetail} />
            ))}
          </ul>
        </section>
      ))}
      {steps.tail}
    </div>
  );
}

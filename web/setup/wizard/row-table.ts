// What the wizard's tables of many rows share: the rows as typed, one save
// that adds every filled row or none, the step's keeper (leaving the step runs
// that save first), and the marks of the one field a save found bad.

import { useEffect, useRef, useState } from 'preact/hooks';
import { createSerialQueue } from '../../storage/serial-queue';
import { useStepKeeper } from './step-keeper';

/** The rows in error and the checked rows of a save; `ready` is empty when any row is in error. */
export interface RowsCheck<Fault, Ready> {
  errors: Fault[];
  ready: Ready[];
}

export interface RowTableRules<Row, Fault, Ready> {
  check(rows: readonly Row[]): RowsCheck<Fault, Ready>;
  /** Writes the checked rows; false when the write failed and the rows stay as typed. */
  write(ready: Ready[]): Promise<boolean>;
}

export interface RowTable<Row, Fault> {
  rows: Row[];
  /** The rows as typed, ahead of the next drawing. */
  typed(): Row[];
  showRows(next: Row[]): void;
  errors: Fault[];
  busy: boolean;
  /** Adds every filled row, or none; true when nothing typed is left unsaved. */
  save(): Promise<boolean>;
  /** The table whose first bad field takes the focus when a bad row holds a save back. */
  tableRef: { current: HTMLTableElement | null };
}

export function useRowTable<Row, Fault, Ready>(initial: () => Row[], rules: RowTableRules<Row, Fault, Ready>): RowTable<Row, Fault> {
  const [rows, setRows] = useState(initial);
  // A save started right after a keystroke, or queued behind another save,
  // reads the rows from here rather than from the last drawing.
  const typed = useRef(rows);
  const latestRules = useRef(rules);
  latestRules.current = rules;
  const [errors, setErrors] = useState<Fault[]>([]);
  const [busy, setBusy] = useState(false);
  // Counts the saves held back by a bad row: each one takes the focus to the first bad field.
  const [heldBack, setHeldBack] = useState(0);
  const tableRef = useRef<HTMLTableElement>(null);
  useEffect(() => {
    if (heldBack > 0) tableRef.current?.querySelector<HTMLElement>('[aria-invalid="true"]')?.focus();
  }, [heldBack]);
  // A second save (a press of İleri while the button's save is being written)
  // waits for the first and then finds the rows it saved gone.
  const [queue] = useState(createSerialQueue);

  const [table] = useState(() => ({
    typed: () => typed.current,
    showRows(next: Row[]) {
      typed.current = next;
      setRows(next);
    },
    save: () =>
      queue(async () => {
        const checked = latestRules.current.check(typed.current);
        setErrors(checked.errors);
        if (checked.errors.length > 0) {
          setHeldBack((n) => n + 1);
          return false;
        }
        if (checked.ready.length === 0) return true;
        setBusy(true);
        try {
          return await latestRules.current.write(checked.ready);
        } finally {
          setBusy(false);
        }
      }),
  }));

  useStepKeeper(table.save);
  return { ...table, rows, errors, busy, tableRef };
}

/** The marks of a field a save found bad: invalid, and the line that says why. */
export type BadMarks = { 'aria-invalid'?: true; 'aria-describedby'?: string };

export const badMarks = (bad: boolean, errorLineId: string): BadMarks =>
  bad ? { 'aria-invalid': true, 'aria-describedby': errorLineId } : {};

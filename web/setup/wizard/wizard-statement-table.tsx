// The latest statement of every card at once. The rows are taken once, when
// the table mounts: a statement saved from here takes its row away, other
// changes of the state do not reshuffle what the user is typing into.

import { useState } from 'preact/hooks';
import type { Statement } from '../../engine';
import { useAppActions, useAppState } from '../../storage/app-context';
import { cardBackground } from '../../ui/css-values';
import { useBusy } from './use-busy';
import {
  buildStatementRows,
  changeStatementCut,
  checkStatementRows,
  isStatementRowFilled,
  recordStatementRows,
  type StatementRow,
  type StatementRowsCheck,
} from './statement-rows';

type TextField = 'amount' | 'min' | 'due';

export function WizardStatementTable() {
  const { data, ctx } = useAppState();
  const { update } = useAppActions();
  const [rows, setRows] = useState(() => buildStatementRows(data, ctx));
  const [errors, setErrors] = useState<StatementRowsCheck['errors']>([]);
  const [status, setStatus] = useState<string | null>(null);
  const [busy, whileBusy] = useBusy();

  const ready = rows.filter(isStatementRowFilled).length;
  const inError = new Set(errors.map((e) => rows[e.index]?.entry.sourceId));

  function changeRow(index: number, next: (row: StatementRow) => StatementRow) {
    setRows((current) => current.map((row, k) => (k === index ? next(row) : row)));
    setStatus(null);
  }
  const setField = (index: number, field: TextField, value: string) => changeRow(index, (row) => ({ ...row, [field]: value }));
  const setCut = (index: number, cut: string) => changeRow(index, (row) => changeStatementCut(data, ctx, row, cut));

  function save() {
    const checked = checkStatementRows(data, ctx, rows);
    setErrors(checked.errors);
    if (checked.errors.length > 0 || checked.ready.length === 0) return;
    const saved = new Set(checked.ready.map((r) => r.index));
    const statements = checked.ready.map(({ index, statement }) => ({
      cardId: rows[index]!.entry.sourceId,
      statement: { ...statement, id: crypto.randomUUID() } satisfies Statement,
    }));
    void whileBusy(async () => {
      if (!(await update((s) => recordStatementRows(s, ctx.today, statements)))) return;
      const left = rows.filter((_, k) => !saved.has(k));
      setRows(left);
      setStatus(
        `${statements.length} kartın ekstresi kaydedildi.` +
          (left.length > 0 ? ` ${left.length} kart kaldı; istersen sonra Bugün ekranından girersin.` : ''),
      );
    });
  }

  if (rows.length === 0) {
    return (
      <>
        {status !== null && <p class="sh-durum">{status}</p>}
        <p class="sh-durum">Bütün kartların ekstresi girilmiş. İleri'ye geçebilirsin.</p>
      </>
    );
  }

  return (
    <>
      <div class="sh-tablo-kap">
        <table class="sh-tablo">
          <thead>
            <tr>
              <th>Kart</th>
              <th>Kesim tarihi</th>
              <th>Dönem borcu</th>
              <th>Asgari (isteğe bağlı)</th>
              <th>Son ödeme</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row, k) => {
              const name = row.entry.name;
              return (
                <tr key={row.entry.sourceId} class={inError.has(row.entry.sourceId) ? 'hata' : undefined}>
                  <td>
                    <span class="sh-kart">
                      <i style={{ background: cardBackground(row.entry.label?.gradient) }} />
                      {name}
                    </span>
                  </td>
                  <td>
                    <input type="date" class="ek-input" aria-label={`${name} kesim tarihi`} value={row.cut} onInput={(e) => setCut(k, e.currentTarget.value)} />
                  </td>
                  <td>
                    <input
                      type="text"
                      class="ek-input num"
                      placeholder="₺ 12.450"
                      inputMode="decimal"
                      aria-label={`${name} dönem borcu`}
                      value={row.amount}
                      onInput={(e) => setField(k, 'amount', e.currentTarget.value)}
                    />
                  </td>
                  <td>
                    <input
                      type="text"
                      class="ek-input num"
                      placeholder="boşsa tahmin"
                      inputMode="decimal"
                      aria-label={`${name} asgari`}
                      value={row.min}
                      onInput={(e) => setField(k, 'min', e.currentTarget.value)}
                    />
                  </td>
                  <td>
                    <input type="date" class="ek-input" aria-label={`${name} son ödeme`} value={row.due} onInput={(e) => setField(k, 'due', e.currentTarget.value)} />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {errors.map((e, k) => (
        <p key={k} class="sh-hata">{`${e.name}: ${e.message}`}</p>
      ))}
      <div class="sh-tablo-alt">
        <span class="sh-not">Boş bıraktığın kartlar atlanır; Bugün ekranındaki Ekstre gir ile sonra girersin.</span>
        <button type="button" class="btn-primary" disabled={ready === 0 || busy} onClick={save}>
          {ready > 0 ? `${ready} ekstreyi kaydet` : 'Ekstreleri kaydet'}
        </button>
      </div>
      {status !== null && <p class="sh-durum">{status}</p>}
    </>
  );
}

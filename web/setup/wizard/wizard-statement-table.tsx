// The latest statement of every card at once. The rows are taken once, when
// the table mounts: a statement saved from here takes its row away, other
// changes of the state do not reshuffle what the user is typing into.
// Leaving the step saves the filled rows too; a row that cannot be saved keeps
// the wizard on the step with its bad field marked.

import { useState } from 'preact/hooks';
import type { Statement } from '../../engine';
import { useAppActions, useAppState } from '../../state/app-context';
import { AmountReadBack } from '../../ui/amount-read-back';
import { cardBackground } from '../../ui/css-values';
import { badMarks, useRowTable } from './row-table';
import {
  buildStatementRows,
  changeStatementCut,
  checkStatementRows,
  isStatementRowFilled,
  recordStatementRows,
  type StatementRow,
  type StatementRowField,
} from './statement-rows';

/** The id of the error line of row n, which its bad field points to. */
const errorLineId = (n: number) => `sh-ekstre-hata-${n}`;

export function WizardStatementTable() {
  const { data, ctx } = useAppState();
  const { update } = useAppActions();
  const [status, setStatus] = useState<string | null>(null);
  const { rows, typed, showRows, errors, busy, save, tableRef } = useRowTable(() => buildStatementRows(data, ctx), {
    check: (typedRows) => checkStatementRows(data, ctx, typedRows),
    async write(ready) {
      const statements = ready.map(({ index, statement }) => ({
        cardId: typed()[index]!.entry.sourceId,
        statement: { ...statement, id: crypto.randomUUID() } satisfies Statement,
      }));
      if (!(await update((s) => recordStatementRows(s, ctx.today, statements)))) return false;
      const saved = new Set(statements.map((s) => s.cardId));
      const left = typed().filter((row) => !saved.has(row.entry.sourceId));
      showRows(left);
      setStatus(
        `${statements.length} kartın ekstresi kaydedildi.` +
          (left.length > 0 ? ` ${left.length} kart kaldı; istersen sonra Bugün ekranından girersin.` : ''),
      );
      return true;
    },
  });

  const ready = rows.filter(isStatementRowFilled).length;
  const badField = new Map(errors.map((e) => [e.index, e.field]));
  const marked = (k: number, field: StatementRowField) => badMarks(badField.get(k) === field, errorLineId(k + 1));

  function changeRow(index: number, next: (row: StatementRow) => StatementRow) {
    showRows(typed().map((row, k) => (k === index ? next(row) : row)));
    setStatus(null);
  }
  const setField = (index: number, field: Exclude<StatementRowField, 'cut'>, value: string) => changeRow(index, (row) => ({ ...row, [field]: value }));
  const setCut = (index: number, cut: string) => changeRow(index, (row) => changeStatementCut(data, ctx, row, cut));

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
        <table ref={tableRef} class="sh-tablo">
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
                <tr key={row.entry.sourceId} class={badField.has(k) ? 'hata' : undefined}>
                  <td>
                    <span class="sh-kart">
                      <i style={{ background: cardBackground(row.entry.label?.gradient) }} />
                      {name}
                    </span>
                  </td>
                  <td>
                    <input type="date" class="ek-input" aria-label={`${name} kesim tarihi`} value={row.cut} onInput={(e) => setCut(k, e.currentTarget.value)} {...marked(k, 'cut')} />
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
                      {...marked(k, 'amount')}
                    />
                    <AmountReadBack text={row.amount} class="sh-okunan" />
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
                      {...marked(k, 'min')}
                    />
                    <AmountReadBack text={row.min} class="sh-okunan" />
                  </td>
                  <td>
                    <input type="date" class="ek-input" aria-label={`${name} son ödeme`} value={row.due} onInput={(e) => setField(k, 'due', e.currentTarget.value)} {...marked(k, 'due')} />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {errors.map((e) => (
        <p key={e.index} id={errorLineId(e.index + 1)} class="sh-hata">{`${e.name}: ${e.message}`}</p>
      ))}
      <div class="sh-tablo-alt">
        <span class="sh-not">Boş bıraktığın kartlar atlanır; Bugün ekranındaki Ekstre gir ile sonra girersin.</span>
        <button type="button" class="btn-primary" disabled={ready === 0 || busy} onClick={() => void save()}>
          {ready > 0 ? `${ready} ekstreyi kaydet` : 'Ekstreleri kaydet'}
        </button>
      </div>
      {status !== null && <p class="sh-durum">{status}</p>}
    </>
  );
}

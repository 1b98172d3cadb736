// Many cards at once: one row per card, a blank row always waiting at the end
// once typing has started, and one save that adds every filled row or none.
// Leaving the step saves the filled rows too; a row that cannot be saved keeps
// the wizard on the step with its bad field marked.

import { useCallback, useMemo, useState } from 'preact/hooks';
import { banks, bankById } from '../../engine';
import { TAX_OPTIONS } from '../../forms/cards/card-fields';
import { visibleOwners } from '../../state/profiles';
import { newItemId } from '../../state/item-ids';
import { useAppActions, useAppState } from '../../state/app-context';
import { useSyncRights } from '../../sync/sync-provider';
import { memo } from '../../ui/memo';
import {
  addCardRows,
  changeCardRow,
  checkCardRows,
  emptyCardRow,
  isCardRowFilled,
  type CardRowDraft,
  type CardRowField,
} from './card-rows';
import { badMarks, useRowTable, type BadMarks } from './row-table';

const blankRows = (owner: string): CardRowDraft[] => [emptyCardRow(owner), emptyCardRow(owner), emptyCardRow(owner)];

/** The id of the error line of row n, which its bad field points to. */
const errorLineId = (n: number) => `sh-kart-hata-${n}`;

interface TextColumn {
  field: Exclude<CardRowField, 'bank' | 'owner' | 'tax'>;
  label: (n: number) => string;
  placeholder?: string;
  inputMode?: 'numeric' | 'decimal';
  maxLength?: number;
  cls?: string;
}

const AFTER_NAME: readonly TextColumn[] = [
  { field: 'last4', label: (n) => `${n}. kart son 4 hane`, placeholder: '1234', inputMode: 'numeric', maxLength: 19, cls: 'num dar' },
  { field: 'limit', label: (n) => `${n}. kart limit`, placeholder: '₺ 100.000', inputMode: 'decimal', cls: 'num' },
  { field: 'day', label: (n) => `${n}. kart kesim günü`, placeholder: 'ör. 11', inputMode: 'numeric', maxLength: 2, cls: 'num dar' },
  { field: 'due', label: (n) => `${n}. kart son ödeme günü`, placeholder: 'ör. 21', inputMode: 'numeric', maxLength: 2, cls: 'num dar' },
];

/** One option of a select of the table. */
interface Choice {
  value: string;
  label: string;
}

const BANK_CHOICES: readonly Choice[] = [{ value: '', label: 'Seç' }, ...banks.map((bank) => ({ value: bank.id, label: bank.name }))];

interface RowSelectProps extends BadMarks {
  label: string;
  value: string;
  choices: readonly Choice[];
  /** The whole text of the chosen option, for one too long for the column. */
  title?: string | undefined;
  onChange(value: string): void;
}

function RowSelect({ label, value, choices, title, onChange, ...marks }: RowSelectProps) {
  return (
    <td>
      <select class="ek-select" aria-label={label} title={title} value={value} onChange={(e) => onChange(e.currentTarget.value)} {...marks}>
        {choices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
    </td>
  );
}

interface CardRowProps {
  n: number;
  row: CardRowDraft;
  /** The field the last save found bad, or null. */
  bad: CardRowField | null;
  /** The profiles offered, or null when the table has no profile column. */
  owners: readonly Choice[] | null;
  onChange(index: number, field: CardRowField, value: string): void;
}

/** A keystroke changes one row object: the other rows of a long table are not drawn again. */
const CardRow = memo(function CardRow({ n, row, bad, owners, onChange }: CardRowProps) {
  const k = n - 1;
  const marked = (field: CardRowField) => badMarks(bad === field, errorLineId(n));
  return (
    <tr class={bad ? 'hata' : undefined}>
      <RowSelect label={`${n}. kart banka`} value={row.bank} choices={BANK_CHOICES} onChange={(v) => onChange(k, 'bank', v)} {...marked('bank')} />
      <td>
        <input
          type="text"
          class="ek-input"
          maxLength={40}
          placeholder={bankById(row.bank)?.chip ?? 'Bonus'}
          aria-label={`${n}. kart adı`}
          value={row.name}
          onInput={(e) => onChange(k, 'name', e.currentTarget.value)}
        />
      </td>
      {AFTER_NAME.map((col) => (
        <td key={col.field}>
          <input
            type="text"
            class={`ek-input ${col.cls ?? ''}`}
            placeholder={col.placeholder}
            inputMode={col.inputMode}
            maxLength={col.maxLength}
            aria-label={col.label(n)}
            value={row[col.field]}
            onInput={(e) => onChange(k, col.field, e.currentTarget.value)}
            {...marked(col.field)}
          />
        </td>
      ))}
      {owners && (
        <RowSelect
          label={`${n}. kart profili`}
          value={row.owner}
          choices={owners}
          title={owners.find((o) => o.value === row.owner)?.label}
          onChange={(v) => onChange(k, 'owner', v)}
        />
      )}
      <RowSelect label={`${n}. kart türü`} value={row.tax} choices={TAX_OPTIONS} onChange={(v) => onChange(k, 'tax', v)} />
    </tr>
  );
});

export function WizardCardTable() {
  const { data, ctx, yeniSahip } = useAppState();
  const { update } = useAppActions();
  const { yazilabilir } = useSyncRights();
  const owners = useMemo(
    () => visibleOwners(data.portfolio).filter((o) => yazilabilir(o.id)).map((o) => ({ value: o.id, label: o.name })),
    [data.portfolio, yazilabilir],
  );
  const [status, setStatus] = useState<string | null>(null);
  const { rows, typed, showRows, errors, busy, save, tableRef } = useRowTable(() => blankRows(yeniSahip), {
    check: checkCardRows,
    async write(ready) {
      const cards = ready.map((r) => ({ ...r, id: newItemId() }));
      if (!(await update((s) => addCardRows(s, cards, ctx.today)))) return false;
      showRows(blankRows(yeniSahip));
      setStatus(`${cards.length} kart eklendi. Sıradaki adımda son ekstrelerini girebilirsin.`);
      return true;
    },
  });

  const filled = rows.filter(isCardRowFilled).length;
  const badField = new Map(errors.map((e) => [e.row, e.field]));

  // One function for the whole life of the table, so unchanged rows skip drawing.
  const change = useCallback((index: number, field: CardRowField, value: string) => {
    showRows(changeCardRow(typed(), index, field, value));
    setStatus(null);
  }, []);

  const withOwner = owners.length > 1;
  return (
    <>
      <div class="sh-tablo-kap">
        <table ref={tableRef} class={withOwner ? 'sh-tablo sh-kartlar sahipli' : 'sh-tablo sh-kartlar'}>
          <colgroup>
            <col class="banka" />
            <col />
            <col class="son4" />
            <col class="limit" />
            <col class="gun" />
            <col class="gun" />
            {withOwner && <col class="profil" />}
            <col class="tur" />
          </colgroup>
          <thead>
            <tr>
              <th>Banka</th>
              <th>Kart adı</th>
              <th>Son 4</th>
              <th>Limit</th>
              <th>Kesim günü</th>
              <th>Son ödeme günü</th>
              {withOwner && <th>Profil</th>}
              <th>Tür</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row, k) => (
              <CardRow key={k} n={k + 1} row={row} bad={badField.get(k + 1) ?? null} owners={withOwner ? owners : null} onChange={change} />
            ))}
          </tbody>
        </table>
      </div>
      {errors.map((e) => (
        <p key={e.row} id={errorLineId(e.row)} class="sh-hata">{`${e.row}. satır: ${e.message}`}</p>
      ))}
      <div class="sh-tablo-alt">
        <span class="sh-not">
          Son ödeme günü ayın günü: kesim 11, son ödeme 21 ise aynı ayın 21'i; kesim 27, son ödeme 1 ise sonraki ayın 1'i.
        </span>
        <button type="button" class="btn-primary" disabled={filled === 0 || busy} onClick={() => void save()}>
          {filled > 0 ? `${filled} kartı ekle` : 'Kart ekle'}
        </button>
      </div>
      {status !== null && <p class="sh-durum">{status}</p>}
    </>
  );
}

// Many cards at once: one row per card, a blank row always waiting at the end
// once typing has started, and one save that adds every filled row or none.

import { useCallback, useMemo, useState } from 'preact/hooks';
import type { Owner } from '../../engine';
import { banks, bankById } from '../../engine';
import { visibleOwners } from '../../state/profiles';
import { useApp } from '../../storage/app-context';
import { useEsitleme } from '../../sync/sync-provider';
import { memo } from '../../ui/memo';
import { addCardRows, changeCardRow, checkCardRows, emptyCardRow, isCardRowFilled, type CardRowDraft, type CardRowField } from './card-rows';
import { useBusy } from './use-busy';

const blankRows = (owner: string): CardRowDraft[] => [emptyCardRow(owner), emptyCardRow(owner), emptyCardRow(owner)];

interface TextColumn {
  field: Exclude<CardRowField, 'bank' | 'owner'>;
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

interface CardRowProps {
  n: number;
  row: CardRowDraft;
  hata: boolean;
  /** The profiles offered, or null when the table has no profile column. */
  owners: readonly Owner[] | null;
  onChange(index: number, field: CardRowField, value: string): void;
}

/** A keystroke changes one row object: the other rows of a long table are not drawn again. */
const CardRow = memo(function CardRow({ n, row, hata, owners, onChange }: CardRowProps) {
  const k = n - 1;
  return (
      <tr class={hata ? 'hata' : undefined}>
        <td>
          <select class="ek-select" aria-label={`${n}. kart banka`} value={row.bank} onChange={(e) => onChange(k, 'bank', e.currentTarget.value)}>
            <option value="">Seç</option>
            {banks.map((bank) => (
              <option key={bank.id} value={bank.id}>
                {bank.name}
              </option>
            ))}
          </select>
        </td>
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
            />
          </td>
        ))}
        {owners && (
          <td>
            <select class="ek-select" aria-label={`${n}. kart profili`} value={row.owner} onChange={(e) => onChange(k, 'owner', e.currentTarget.value)}>
              {owners.map((owner) => (
                <option key={owner.id} value={owner.id}>
                  {owner.name}
                </option>
              ))}
            </select>
          </td>
        )}
      </tr>
  );
});

export function WizardCardTable() {
  const { data, ctx, update, yeniSahip } = useApp();
  const { yazilabilir } = useEsitleme();
  const owners = useMemo(() => visibleOwners(data.portfolio).filter((o) => yazilabilir(o.id)), [data.portfolio, yazilabilir]);
  const [rows, setRows] = useState(() => blankRows(yeniSahip));
  const [errors, setErrors] = useState<{ row: number; message: string }[]>([]);
  const [status, setStatus] = useState<string | null>(null);
  const [busy, whileBusy] = useBusy();

  const filled = rows.filter(isCardRowFilled).length;
  const inError = new Set(errors.map((e) => e.row));

  // One function for the whole life of the table, so unchanged rows skip drawing.
  const change = useCallback((index: number, field: CardRowField, value: string) => {
    setRows((current) => changeCardRow(current, index, field, value));
    setStatus(null);
  }, []);

  function save() {
    const checked = checkCardRows(rows);
    setErrors(checked.errors);
    if (checked.errors.length > 0 || checked.ready.length === 0) return;
    const cards = checked.ready.map((ready) => ({ ...ready, id: crypto.randomUUID() }));
    void whileBusy(async () => {
      if (!(await update((s) => addCardRows(s, cards, ctx.today)))) return;
      setRows(blankRows(yeniSahip));
      setStatus(`${cards.length} kart eklendi. Sıradaki adımda son ekstrelerini girebilirsin.`);
    });
  }

  const withOwner = owners.length > 1;
  return (
    <>
      <div class="sh-tablo-kap">
        <table class="sh-tablo">
          <thead>
            <tr>
              <th>Banka</th>
              <th>Kart adı</th>
              <th>Son 4</th>
              <th>Limit</th>
              <th>Kesim günü</th>
              <th>Son ödeme günü</th>
              {withOwner && <th>Profil</th>}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, k) => (
              <CardRow key={k} n={k + 1} row={row} hata={inError.has(k + 1)} owners={withOwner ? owners : null} onChange={change} />
            ))}
          </tbody>
        </table>
      </div>
      {errors.map((e) => (
        <p key={e.row} class="sh-hata">{`${e.row}. satır: ${e.message}`}</p>
      ))}
      <div class="sh-tablo-alt">
        <span class="sh-not">
          Son ödeme günü ayın günü: kesim 11, son ödeme 21 ise aynı ayın 21'i; kesim 27, son ödeme 1 ise sonraki ayın 1'i.
        </span>
        <button type="button" class="btn-primary" disabled={filled === 0 || busy} onClick={save}>
          {filled > 0 ? `${filled} kartı ekle` : 'Kart ekle'}
        </button>
      </div>
      {status !== null && <p class="sh-durum">{status}</p>}
    </>
  );
}

// The preview of a loaded sheet: how many rows are ready, incomplete,
// unreadable, repeated or left to the forms, and the rows themselves, with
// what an item under way starts with paid. Where a loan's dates and its
// remaining debt disagree, the row offers both readings and waits for the
// user's choice.

import { needsChoice, type PaidReading, type UnderWay } from './paid-at-import';
import { readingTexts, underWayText } from './paid-at-import-text';
import { incompleteReasonText, manualReasonText } from './row-reasons';
import type { ImportDraft, IncompleteRow, ManualRow, ReadyRow, SortedImport } from './types';

/** At most this many rows of each list are listed. */
const LISTED = 50;

export interface PreviewProps {
  sorted: SortedImport;
  /** How far each ready draft is paid, for a loan or a debt in installments. */
  underWay: ReadonlyMap<ImportDraft, UnderWay | null>;
  /** The reading chosen for a row (by its row number) whose dates and remaining debt disagree. */
  choices: ReadonlyMap<number, PaidReading>;
  onChoice(row: number, reading: PaidReading): void;
}

function readyName(r: ReadyRow): string {
  return r.values.name ?? r.values.counterparty ?? r.values.bank ?? '—';
}

function rowName(r: IncompleteRow | ManualRow): string {
  return r.values.name ?? r.values.bank ?? '—';
}

/** "hazır", and what the row is taken to have paid already. */
function readyText(u: UnderWay | null): string {
  const said = u && underWayText(u);
  return said ? `hazır · ${said}` : 'hazır';
}

/** The rows of a sorting that wait for a reading to be chosen. */
export function rowsToChoose(sorted: SortedImport, underWay: ReadonlyMap<ImportDraft, UnderWay | null>): ReadyRow[] {
  return sorted.ready.filter((r) => {
    const u = underWay.get(r.draft);
    return u != null && needsChoice(u);
  });
}

interface ChoiceRowProps {
  r: ReadyRow;
  u: UnderWay;
  chosen: PaidReading | undefined;
  onChoice(reading: PaidReading): void;
}

function ChoiceRow({ r, u, chosen, onChoice }: ChoiceRowProps) {
  const texts = readingTexts(u);
  return (
    <li class="secim">
      <span class="ak-satir">Satır {r.row}</span> <b>{readyName(r)}</b>{' '}
      <span class="ak-durum">hazır · kalan borç tarihlerle uyuşmuyor; birini seç</span>
      <fieldset class="ak-okuma">
        <legend>{`Satır ${r.row}: hangisi doğru?`}</legend>
        {(['tarih', 'kalan'] as const).map((reading) => (
          <label key={reading}>
            <input type="radio" name={`ak-okuma-${r.row}`} value={reading} checked={chosen === reading} onChange={() => onChoice(reading)} />
            <span>{texts[reading]}</span>
          </label>
        ))}
      </fieldset>
    </li>
  );
}

export function Preview({ sorted, underWay, choices, onChoice }: PreviewProps) {
  const choosing = new Set(rowsToChoose(sorted, underWay));
  // A row that waits for a choice is listed wherever it stands in the file.
  const listed = sorted.ready.filter((r, index) => index < LISTED || choosing.has(r));
  const waiting = [...choosing].some((r) => !choices.has(r.row));
  return (
    <>
      <h3 class="ak-h3">Önizleme</h3>
      <p class="ak-sayilar">
        <b>{sorted.ready.length}</b> hazır · <b>{sorted.incomplete.length}</b> eksik · <b>{sorted.unreadable.length}</b> okunamadı ·{' '}
        <b>{sorted.duplicates.length}</b> tekrar
        {sorted.manual.length > 0 && (
          <>
            {' '}
            · <b>{sorted.manual.length}</b> elle eklenmeli
          </>
        )}
      </p>
      {/* It scrolls past a few rows: a keyboard scrolls it once it has the focus. */}
      <ul class="ak-liste" tabIndex={0} aria-label="Önizleme satırları">
        {listed.map((r) => {
          const u = underWay.get(r.draft) ?? null;
          return u && choosing.has(r) ? (
            <ChoiceRow key={`h${r.row}`} r={r} u={u} chosen={choices.get(r.row)} onChoice={(reading) => onChoice(r.row, reading)} />
          ) : (
            <li key={`h${r.row}`}>
              <span class="ak-satir">Satır {r.row}</span> <b>{readyName(r)}</b> <span class="ak-durum">{readyText(u)}</span>
            </li>
          );
        })}
        {sorted.manual.slice(0, LISTED).map((r) => (
          <li key={`m${r.row}`} class="elle">
            <span class="ak-satir">Satır {r.row}</span> <b>{rowName(r)}</b> <span class="ak-durum">{manualReasonText(r.kind)}</span>
          </li>
        ))}
        {sorted.incomplete.slice(0, LISTED).map((r) => (
          <li key={`e${r.row}`} class="eksik">
            <span class="ak-satir">Satır {r.row}</span> <b>{rowName(r)}</b> <span class="ak-durum">{incompleteReasonText(r)}</span>
          </li>
        ))}
      </ul>
      {sorted.manual.length > 0 && (
        <p class="ak-not">KMH ve karta bağlı olmayan taksit aktarılmaz; onları Ekle → Hesap (KMH) ve Ekle → Taksit ile elle ekle.</p>
      )}
      {sorted.incomplete.length > 0 && (
        <p class="ak-not">Eksik satırlar eklenmez; tabloyu düzeltip yeniden seçebilir ya da sonra elle ekleyebilirsin.</p>
      )}
      {waiting && (
        <p class="ak-not" role="status">
          Kalan borcu tarihleriyle uyuşmayan kredide hangisinin doğru olduğunu seç; seçmeden eklenmez.
        </p>
      )}
    </>
  );
}

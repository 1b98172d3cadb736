// The import sheet "Excel'den aktar": a CSV file of cards, loans, recurring
// payments, cheques, notes and personal debts, or the older edition's JSON
// export, brought into the portfolio in one change of the state.

import { useMemo, useRef, useState } from 'preact/hooks';
import { visibleOwners } from '../state/profiles';
import { newItemId } from '../state/item-ids';
import { useAppActions, useAppState } from '../state/app-context';
import { saveTemplateFile, vaultKind } from '../storage/vault-bridge';
import { failureText } from '../text/failure-text';
import { Modal } from '../ui/modal';
import { applyImportDrafts } from './apply-drafts';
import { downloadText } from './download-text';
import { findHeaderRow, headerTexts } from './header-row';
import { LegacyView } from './import-legacy-view';
import { MappingView, type Sorting } from './import-mapping-view';
import { rowsToChoose } from './import-preview';
import { StartView } from './import-start-view';
import { importLegacyJson, type LegacyExport } from './legacy-export';
import { matchColumns } from './match-columns';
import { underWayAtImport, type PaidReading } from './paid-at-import';
import { readImportFile } from './read-import-file';
import { importResultText, legacyResultText } from './result-texts';
import { saveTemplate } from './save-template';
import { sortImportRows } from './sort-rows';
import type { ColumnMapping, ImportField, ImportKind, ImportSheet } from './types';
import './import-sheet.css';

const pathService = () => import('../storage/path-service');

export function ImportDialog({ onClose }: { onClose: () => void }) {
  const { data, ctx, yeniSahip } = useAppState();
  const { update, store } = useAppActions();
  const [sheet, setSheet] = useState<ImportSheet | null>(null);
  // The row of the file each sheet row stands on, for the preview's row numbers.
  const [lines, setLines] = useState<readonly number[]>([]);
  const [mapping, setMapping] = useState<ColumnMapping>({});
  const [kind, setKind] = useState<ImportKind | ''>('');
  const [owner, setOwner] = useState(yeniSahip);
  const [fileError, setFileError] = useState<string | null>(null);
  const [result, setResult] = useState<string | null>(null);
  const [legacy, setLegacy] = useState<LegacyExport | null>(null);
  const [templateMessage, setTemplateMessage] = useState<string | null>(null);
  // The reading chosen for a loan row whose dates and remaining debt disagree, by row number.
  const [choices, setChoices] = useState<ReadonlyMap<number, PaidReading>>(new Map());
  const [savingTemplate, setSavingTemplate] = useState(false);
  // Set before the first await, so a second press in the same moment finds it.
  const busyRef = useRef(false);
  const [busy, setBusy] = useState(false);

  const owners = useMemo(() => visibleOwners(data.portfolio), [data.portfolio]);
  const headerRow = useMemo(() => (sheet ? (findHeaderRow(sheet) ?? 0) : 0), [sheet]);
  const headers = useMemo(() => (sheet ? headerTexts(sheet, headerRow) : []), [sheet, headerRow]);
  const today = ctx.today;
  const sorting = useMemo((): Sorting | null => {
    if (!sheet) return null;
    try {
      return { sorted: sortImportRows(sheet, mapping, { header_row: headerRow, lines, kind: kind || null, unit_id: owner, today }) };
    } catch (failure) {
      return { hata: failureText(failure) };
    }
  }, [sheet, lines, mapping, headerRow, kind, owner, today]);
  const sorted = sorting && 'sorted' in sorting ? sorting.sorted : null;
  const ready = sorted?.ready ?? null;
  const underWay = useMemo(
    () => new Map((ready ?? []).map((r) => [r.draft, underWayAtImport(r.draft, ctx, data.portfolio)] as const)),
    [ready, ctx, data.portfolio],
  );
  const unchosen = sorted !== null && rowsToChoose(sorted, underWay).some((r) => !choices.has(r.row));

  async function whileBusy(run: () => Promise<void>): Promise<void> {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    try {
      await run();
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }

  async function onFile(input: HTMLInputElement) {
    const file = input.files?.[0];
    // Choosing the same file again must fire another change.
    input.value = '';
    setFileError(null);
    setResult(null);
    if (!file) return;
    const chosen = await readImportFile(file);
    if (chosen.tur === 'hata') {
      setFileError(chosen.metin);
    } else if (chosen.tur === 'eski') {
      setLegacy(chosen.export);
    } else {
      const row = findHeaderRow(chosen.sheet) ?? 0;
      setMapping(matchColumns(headerTexts(chosen.sheet, row), chosen.sheet, row));
      setChoices(new Map());
      setLines(chosen.lines);
      setSheet(chosen.sheet);
    }
  }

  async function onTemplate() {
    setSavingTemplate(true);
    setTemplateMessage(
      await saveTemplate({
        hostPresent: store.kind === vaultKind,
        documentsFolder: async () => (await pathService()).documentsFolder(),
        joinPath: async (folder, name) => (await pathService()).joinPath(folder, name),
        saveFile: saveTemplateFile,
        download: downloadText,
      }),
    );
    setSavingTemplate(false);
  }

  const onAdd = () =>
    whileBusy(async () => {
      if (!sorted) return;
      const drafts = sorted.ready.map((r) => r.draft);
      const chosen = new Map(sorted.ready.flatMap((r) => (choices.has(r.row) ? [[r.draft, choices.get(r.row)!] as const] : [])));
      // The rows the preview named as added by hand, and any draft that
      // could not be added after all, are told apart from those added.
      let counts = { eklenen: 0, atlanan: 0 };
      const saved = await update((state) => {
        const applied = applyImportDrafts(state, drafts, owner, newItemId, ctx, chosen);
        counts = { eklenen: applied.eklenen, atlanan: applied.atlanan + sorted.manual.length };
        return applied.state;
      });
      if (!saved) return;
      setResult(importResultText(counts));
      setSheet(null);
    });

  const onLegacy = () =>
    whileBusy(async () => {
      if (!legacy) return;
      let text = '';
      const saved = await update((state) => {
        const imported = importLegacyJson(state, legacy, today);
        text = legacyResultText(imported);
        return imported.state;
      });
      if (!saved) return;
      setResult(text);
      setLegacy(null);
    });

  const onColumn = (field: ImportField, column: number | null) =>
    setMapping((current) => {
      const next = { ...current };
      if (column === null) delete next[field];
      else next[field] = column;
      return next;
    });

  const footer = (
    <>
      <button type="button" class="btn-plain" onClick={onClose}>
        Kapat
      </button>
      {sheet && !legacy && (
        <button type="button" class="btn-primary" disabled={busy || !ready || ready.length === 0 || unchosen} onClick={() => void onAdd()}>
          {ready?.length ?? 0} kaydı ekle
        </button>
      )}
    </>
  );

  return (
    <Modal variant="sheet" title="Excel'den aktar" onClose={onClose} footer={footer}>
      {result !== null && (
        <p class="ak-ok">
          {result}{' '}
          <button type="button" class="ghost" onClick={onClose}>
            Tamam
          </button>
        </p>
      )}
      {legacy ? (
        <LegacyView exp={legacy} busy={busy} onImport={() => void onLegacy()} />
      ) : sheet && sorting ? (
        <MappingView
          owners={owners}
          owner={owner}
          onOwner={setOwner}
          kind={kind}
          onKind={setKind}
          headers={headers}
          mapping={mapping}
          onColumn={onColumn}
          sorting={sorting}
          underWay={underWay}
          choices={choices}
          onChoice={(row, reading) => setChoices((current) => new Map(current).set(row, reading))}
        />
      ) : (
        <StartView
          templateMessage={templateMessage}
          savingTemplate={savingTemplate}
          onTemplate={() => void onTemplate()}
          onFile={(input) => void onFile(input)}
          fileError={fileError}
        />
      )}
    </Modal>
  );
}

// The quick sheet (layer "hizli"): the shortest way to report a payment or to
// enter a statement. Its lists are worked out only while it is open, and only
// again when the state, the day or the rights change; a filter works over
// the kept list.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { visibleOwners } from '../../state/profiles';
import { useAppNavigation, useAppState } from '../../state/app-context';
import type { Layer } from '../../state/layer';
import { useSyncRights } from '../../sync/sync-context';
import { Modal } from '../../ui/modal';
import {
  filterPayables,
  filterStatementCards,
  groupsPresent,
  quickSheetFigures,
} from '../../views/payables';
import { PayDialog } from '../pay/pay-dialog';
import { PayablePane, type PayableFilters } from './payable-pane';
import type { QuickMode } from './quick-shortcuts';
import { StatementCardPane } from './statement-card-pane';
import './quick-sheet.css';

export const NOTICE_MS = 4000;

const NO_FILTERS: PayableFilters = { period: 'tumu', group: null, sahip: null };

function SearchField({ mode, q, onQ }: { mode: QuickMode; q: string; onQ: (q: string) => void }) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <label class="hz-ara">
      <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true">
        <path d="M11 4a7 7 0 1 1 0 14 7 7 0 0 1 0-14zM20 20l-3.6-3.6" />
      </svg>
      <input
        ref={input}
        type="text"
        aria-label="Süz"
        autoComplete="off"
        placeholder={mode === 'ekstre' ? 'Kart, banka, son 4 hane ara' : 'Ad, banka, son 4 hane, profil ara'}
        value={q}
        onInput={(e) => onQ(e.currentTarget.value)}
      />
      {q !== '' && (
        <button
          type="button"
          class="hz-temizle"
          aria-label="Aramayı temizle"
          onClick={() => {
            onQ('');
            input.current?.focus();
          }}
        >
          ×
        </button>
      )}
    </label>
  );
}

function QuickSheetBody({ mode, onMode }: { mode: QuickMode; onMode: (mode: QuickMode) => void }) {
  const { aktif, ctx } = useAppState();
  const { open, close } = useAppNavigation();
  const { yetkiOf } = useSyncRights();
  const [q, setQ] = useState('');
  const [filters, setFilters] = useState(NO_FILTERS);
  const [chosen, setChosen] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);

  const figures = quickSheetFigures({ aktif, ctx });
  const payables = useMemo(() => figures.payables().filter((row) => yetkiOf(row.ref).ode), [aktif, ctx, yetkiOf]);
  const cards = useMemo(() => figures.cards().filter((card) => yetkiOf(card.ref).duzenle), [aktif, ctx, yetkiOf]);
  const owners = useMemo(() => {
    const visible = visibleOwners(aktif.portfolio);
    return visible.length > 1 ? visible : null;
  }, [aktif]);
  const groups = useMemo(() => groupsPresent(payables), [payables]);
  const shownPayables = useMemo(
    () => (mode === 'odeme' ? filterPayables(payables, { q, ...filters }, ctx.today) : []),
    [mode, payables, q, filters, ctx.today],
  );
  const shownCards = useMemo(
    () => (mode === 'ekstre' ? filterStatementCards(cards, { q, sahip: filters.sahip }) : []),
    [mode, cards, q, filters.sahip],
  );

  useEffect(() => {
    if (notice === null) return;
    const timer = setTimeout(() => setNotice(null), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  // The first row takes the focus when a list appears (the sheet opens, the
  // mode changes, the pay dialog gives way), never while the user types.
  const focusList = useRef(true);
  const shownMode = useRef(mode);
  if (shownMode.current !== mode) {
    shownMode.current = mode;
    focusList.current = true;
  }
  const body = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (!focusList.current) return;
    focusList.current = false;
    body.current?.querySelector<HTMLElement>('.hz-liste .hz-satir')?.focus();
  });

  const toList = () => {
    focusList.current = true;
    setChosen(null);
  };

  return (
    <Modal title={mode === 'ekstre' ? 'Ekstre gir' : 'Ödeme bildir'} onClose={close}>
      <div ref={body} class="hz-govde">
        <div class="hz-sekme" role="group" aria-label="İşlem">
          <button type="button" aria-pressed={mode === 'odeme' ? 'true' : 'false'} onClick={() => onMode('odeme')}>
            Ödeme bildir <span>{payables.length}</span>
          </button>
          <button type="button" aria-pressed={mode === 'ekstre' ? 'true' : 'false'} onClick={() => onMode('ekstre')}>
            Ekstre gir <span>{cards.length}</span>
          </button>
        </div>
        <SearchField mode={mode} q={q} onQ={setQ} />
        {mode === 'ekstre' ? (
          <StatementCardPane
            all={cards}
            shown={shownCards}
            owners={owners}
            sahip={filters.sahip}
            onSahip={(sahip) => setFilters({ ...filters, sahip })}
            onChoose={(ref) => open({ type: 'statement', ref })}
          />
        ) : chosen !== null ? (
          <PayDialog
            key={chosen}
            item_ref={chosen}
            gomulu={{
              onGeri: toList,
              onBitti: () => {
                toList();
                setNotice('Ödeme kaydedildi');
              },
            }}
          />
        ) : (
          <PayablePane
            all={payables}
            shown={shownPayables}
            groups={groups}
            owners={owners}
            filters={filters}
            onFilters={setFilters}
            notice={notice}
            onChoose={setChosen}
          />
        )}
      </div>
    </Modal>
  );
}

/**
 * Drawn beside every tab; the sheet's own state lives only while it is open,
 * except its mode, which a newly opened "hizli" layer sets.
 */
export function QuickSheet() {
  const { katman } = useAppNavigation();
  const [picked, setPicked] = useState<{ layer: Layer | null; mode: QuickMode }>({ layer: null, mode: 'odeme' });
  if (katman?.type !== 'hizli') return null;
  const mode = picked.layer === katman ? picked.mode : katman.mod;
  return <QuickSheetBody mode={mode} onMode={(next) => setPicked({ layer: katman, mode: next })} />;
}

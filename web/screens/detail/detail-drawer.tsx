// One item of the portfolio in a drawer at the right edge: what is due next,
// its limit and colour (cards), its statements (main cards), its bill history
// (recurring payments), its payments and facts; from here it is paid, given a
// statement, a new rate or a limit, edited, archived or put in the trash.
// Everything shown follows the state, so a save made elsewhere shows at once.
// The first frame holds what the open drawer shows above its fold: the
// history lists start with a few rows between them, and the rest of them, the
// facts and the last update come a frame later, below, so that the click is
// answered at once.

import './detail.css';
import { useRef, useState } from 'preact/hooks';
import type { Layer } from '../../state/layer';
import { useAppActions, useAppNavigation, useAppState } from '../../state/app-context';
import { setArchived } from '../../state/mutations';
import { childItemsOf, moveToTrash } from '../../state/trash';
import { useSyncRights } from '../../sync/sync-provider';
import { LabelBankBadge } from '../../ui/badges';
import { useFirstFrameDrawn } from '../../ui/drawn-in-steps';
import { Modal } from '../../ui/modal';
import { useLeave } from '../../ui/modal-guard';
import { drawerFigures, type DetailModel } from '../../views/detail';
import { labelName } from '../../views/label-name';
import { BillHistoryPanel } from './bill-history-panel';
import { CardColors } from './card-colors';
import { CURRENT_DEBT_TITLES, CurrentDebtForm, type CurrentDebtMode } from './current-debt-form';
import { DetailActions } from './detail-actions';
import { ArchiveConfirmation, ArchivedNote, DeleteConfirmation, RoleNote } from './drawer-banners';
import { FactsSection } from './facts-section';
import { ForeignDebtPanel, type ForeignDebtMode } from './foreign-debt-panel';
import { LimitPanel } from './limit-panel';
import { NextPaymentPanel } from './next-payment-panel';
import { PaymentHistoryPanel } from './payment-history-panel';
import { RateChangeForm } from './rate-change-form';
import { PaymentToastHost, usePaymentToast } from '../statement/payment-toast';
import { StatementHistoryPanel } from './statement-history-panel';

type Confirming = 'arsiv' | 'sil' | null;

// Rows of the history lists in the drawer's first frame, the statements'
// first: more than the view holds below the panels above them.
const FIRST_ROWS = 6;

// The layers opened from here (paying, a statement, the edit form) come back
// to the drawer when they close.
function editLayer(m: DetailModel, geri: Layer): Layer | null {
  if (m.editKind === null) return null;
  return m.editKind === 'card' ? { type: 'edit-card', ref: m.ref, geri } : { type: 'edit', ref: m.ref, kind: m.editKind, geri };
}

/** The suggestion's button; one that opens another layer asks first while a form here holds typed input. */
function SuggestionButton({ text, onPress, leaves }: { text: string; onPress: () => void; leaves: boolean }) {
  const leave = useLeave();
  return (
    <button type="button" class="ay-suggest" onClick={() => (leaves ? leave(onPress) : onPress())}>
      <span>{text}</span>
      <b>Ekle</b>
    </button>
  );
}

export function DetailDrawer({ refId }: { refId: string }) {
  const state = useAppState();
  const { data, ctx } = state;
  const { open, close, katman } = useAppNavigation();
  const { update } = useAppActions();
  const { duzenle, ode } = useSyncRights().yetkiOf(refId);
  const found = drawerFigures(state, refId);
  const [rateFormOpen, setRateFormOpen] = useState(false);
  const [cardForm, setCardForm] = useState<CurrentDebtMode | null>(null);
  const [confirming, setConfirming] = useState<Confirming>(null);
  const [foreignMode, setForeignMode] = useState<ForeignDebtMode>(null);
  // A payment in a debt's own unit is stored here, in the drawer, which stays
  // open: its undo is offered here, as the pay dialog's is after it closes.
  const toast = usePaymentToast();
  // While the trash move is saved the item has already left the state; the
  // drawer keeps showing it until it closes.
  const [removing, setRemoving] = useState(false);
  const whole = useFirstFrameDrawn();
  const lastFound = useRef<DetailModel | null>(null);
  if (found) lastFound.current = found;
  const m = found ?? (removing ? lastFound.current : null);

  if (!m) {
    return (
      <Modal variant="drawer" title="Ayrıntı" onClose={close}>
        <p class="ay-muted">Bu kayıt bulunamadı.</p>
      </Modal>
    );
  }

  const here: Layer = katman?.type === 'detail' && katman.ref === refId ? katman : { type: 'detail', ref: refId };
  const toStatement = () => open({ type: 'statement', ref: refId, geri: here });
  const edit = editLayer(m, here);
  const toEdit = edit ? () => open(edit) : null;
  const openLimitForm = () => setCardForm('limit');

  const archive = async () => {
    await update((state) => setArchived(state, refId, true, ctx.today));
    setConfirming(null);
  };
  const remove = async () => {
    setRemoving(true);
    await update((state) => moveToTrash(state, refId, ctx.today));
    close();
  };

  const suggestionAction = (): (() => void) | null => {
    const s = m.suggestion;
    if (!s) return null;
    switch (s.action) {
      case 'rate':
        return () => setRateFormOpen(true);
      case 'statement':
        return toStatement;
      case 'limit':
        return cardForm !== null || m.limit !== null ? null : openLimitForm;
      case 'edit':
        return toEdit;
    }
  };
  const onSuggestion = duzenle ? suggestionAction() : null;
  const statementRows = m.statementHistory && (whole ? m.statementHistory : m.statementHistory.slice(0, FIRST_ROWS));
  const paymentRowsAtFirst = FIRST_ROWS - (statementRows?.length ?? 0);
  const bank = m.label?.bank;
  const last4 = m.label?.last4;

  const footer =
    duzenle || ode ? (
      <DetailActions
        m={m}
        duzenle={duzenle}
        ode={ode}
        rateFormOpen={rateFormOpen}
        // A debt in another unit is paid in that unit, here in the drawer.
        onPay={() => (m.foreign ? setForeignMode('pay') : m.next && open({ type: 'pay', item_ref: m.next.item_ref, geri: here }))}
        onStatement={toStatement}
        onRate={() => setRateFormOpen(true)}
        onEdit={toEdit}
        onArchive={() => setConfirming('arsiv')}
        onDelete={() => setConfirming('sil')}
      />
    ) : undefined;

  return (
    <Modal variant="drawer" title={m.name} onClose={close} footer={footer}>
      <div class="ay-sub">
        <LabelBankBadge label={m.label} size={22} />
        {bank && <span>{bank}</span>}
        <span>{m.typeLabel}</span>
        {last4 && <span class="ay-muted">{`•••• ${last4}`}</span>}
      </div>
      {!duzenle && <RoleNote ode={ode} />}
      {m.archived && <ArchivedNote onRestore={duzenle ? () => void update((state) => setArchived(state, refId, false, ctx.today)) : null} />}
      {confirming === 'arsiv' && <ArchiveConfirmation name={m.name} onCancel={() => setConfirming(null)} onConfirm={() => void archive()} />}
      {confirming === 'sil' && (
        <DeleteConfirmation
          name={m.name}
          goesWith={childItemsOf(data.portfolio, refId).map((id) => labelName(data.labels, id))}
          onCancel={() => setConfirming(null)}
          onConfirm={() => void remove()}
        />
      )}
      <NextPaymentPanel next={m.next} note={m.nextNote} today={ctx.today} />
      {m.foreign && (
        <ForeignDebtPanel
          refId={refId}
          f={m.foreign}
          mode={foreignMode}
          onMode={setForeignMode}
          canRate={duzenle}
          canPay={ode}
          onPaid={(payment) => toast.show(payment, refId)}
        />
      )}
      {m.limit &&
        (cardForm ? (
          <section class="ay-section">
            <h3>{CURRENT_DEBT_TITLES[cardForm]}</h3>
            <CurrentDebtForm refId={refId} mode={cardForm} onDone={() => setCardForm(null)} />
          </section>
        ) : (
          <LimitPanel
            l={m.limit}
            onStatement={duzenle && m.canStatement ? toStatement : undefined}
            onLimit={duzenle ? openLimitForm : undefined}
            onDebt={duzenle && m.canStatement ? () => setCardForm('debt') : undefined}
          />
        ))}
      {rateFormOpen ? (
        <section class="ay-section">
          <h3>Oranı güncelle</h3>
          <RateChangeForm refId={refId} isLoan={m.isLoan} onDone={() => setRateFormOpen(false)} />
        </section>
      ) : (
        m.suggestion &&
        onSuggestion && (
          <SuggestionButton text={m.suggestion.text} onPress={onSuggestion} leaves={m.suggestion.action === 'statement' || m.suggestion.action === 'edit'} />
        )
      )}
      {m.limit && duzenle && <CardColors refId={refId} gradient={m.label?.gradient} />}
      {statementRows && <StatementHistoryPanel rows={statementRows} />}
      <BillHistoryPanel refId={refId} />
      {(whole || paymentRowsAtFirst > 0) && <PaymentHistoryPanel rows={whole ? m.history : m.history.slice(0, paymentRowsAtFirst)} />}
      {whole && <FactsSection info={m.info} />}
      {whole && <p class="ay-updated">{`Son güncelleme: ${m.lastUpdate ?? 'bilinmiyor'}`}</p>}
      <PaymentToastHost toast={toast.toast} onUndo={toast.undo} />
    </Modal>
  );
}

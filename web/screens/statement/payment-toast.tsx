// "Ödeme kaydedildi" for five seconds after a payment was stored, with a way
// to take it back: undoing appends a reversal, since payments are never
// deleted.

import { useCallback, useEffect, useState } from 'preact/hooks';
import { makeReversal, type Payment } from '../../engine';
import { addReversal } from '../../state/mutations';
import { useAppActions, useAppState } from '../../state/app-context';

export const TOAST_MS = 5000;

export interface SavedPayment {
  payment: Payment;
  /** The personal debt whose own list holds the payment as well. */
  debtId: string | null;
}

export interface PaymentToast {
  toast: SavedPayment | null;
  /** A payment stored just now; it replaces any toast shown. */
  show: (payment: Payment, debtId?: string | null) => void;
  undo: () => void;
}

export function usePaymentToast(): PaymentToast {
  const { ctx } = useAppState();
  const { update } = useAppActions();
  const [toast, setToast] = useState<SavedPayment | null>(null);

  // Each toast gets its own full time; a newer one or leaving cancels the timer.
  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);

  const show = useCallback((payment: Payment, debtId?: string | null) => {
    if (payment.kind === 'reversal') return;
    setToast({ payment, debtId: debtId ?? null });
  }, []);

  const undo = () => {
    if (!toast) return;
    setToast(null);
    const reversal = makeReversal(toast.payment, { id: crypto.randomUUID(), paid_on: ctx.today });
    void update((state) => addReversal(state, reversal, toast.debtId));
  };

  return { toast, show, undo };
}

export function PaymentToastHost({ toast, onUndo }: { toast: SavedPayment | null; onUndo: () => void }) {
  return (
    <div class="od-toast-host" aria-live="polite">
      {toast && (
        <div key={toast.payment.id} class="od-toast" role="status">
          <span>Ödeme kaydedildi</span>
          <button type="button" onClick={onUndo}>
            Geri al
          </button>
        </div>
      )}
    </div>
  );
}

// The "pay" and "statement" layers and the payment toast, drawn beside every
// tab. The toast outlives the pay dialog that stored the payment.

import { useApp } from '../../storage/app-context';
import { PaymentToastHost, usePaymentToast } from './payment-toast';
import { StatementLayerBody } from './statement-layer-body';
import './statement.css';

export function PayStatementLayers() {
  const { katman } = useApp();
  const toast = usePaymentToast();
  return (
    <>
      {katman?.type === 'statement' && <StatementLayerBody key={katman.ref} sourceId={katman.ref} />}
      <PaymentToastHost toast={toast.toast} onUndo={toast.undo} />
    </>
  );
}

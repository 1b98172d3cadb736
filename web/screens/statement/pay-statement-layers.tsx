// The "pay" and "statement" layers and the payment toast, drawn beside every
// tab. The toast outlives the pay dialog that stored the payment.

import { PayDialog } from '../../forms/pay/pay-dialog';
import { useAppNavigation } from '../../state/app-context';
import { PaymentToastHost, usePaymentToast } from './payment-toast';
import { StatementLayerBody } from './statement-layer-body';
import '../../forms/pay/pay-forms.css';
import './statement.css';

export function PayStatementLayers() {
  const { katman } = useAppNavigation();
  const toast = usePaymentToast();
  return (
    <>
      {katman?.type === 'pay' && <PayDialog key={katman.item_ref} item_ref={katman.item_ref} onSaved={toast.show} />}
      {katman?.type === 'statement' && <StatementLayerBody key={katman.ref} sourceId={katman.ref} />}
      <PaymentToastHost toast={toast.toast} onUndo={toast.undo} />
    </>
  );
}

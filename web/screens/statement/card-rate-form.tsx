// The card's monthly rate beside a statement: shown, and changed from today
// when the user opens the field and writes a new one.

import { percentText } from '../../text/amount-input';
import { MoneyInput } from '../../forms/pay/money-input';
import { OdField } from './od-field';

export interface CardRateFormProps {
  /** The rate in force today, or null. */
  rate_bp: number | null;
  /** Null while the field is closed. */
  text: string | null;
  /** The new text; null closes the field, the empty text opens it. */
  onText: (text: string | null) => void;
  error?: string | undefined;
}

export function CardRateForm({ rate_bp, text, onText, error }: CardRateFormProps) {
  const open = text !== null;
  return (
    <div class="od-rate">
      <div class="od-rate-row">
        <span class="od-rate-label">
          Aylık faiz oranı <b>{rate_bp !== null ? percentText(rate_bp) : 'eklenmemiş'}</b>
        </span>
        <button type="button" class="ghost" aria-expanded={open ? 'true' : 'false'} onClick={() => onText(open ? null : '')}>
          {open ? 'Vazgeç' : rate_bp !== null ? 'Oranı güncelle' : 'Oranı ekle'}
        </button>
      </div>
      {open && (
        <OdField id="od-rate" label="Yeni oran" error={error} hint="Bugünden geçerli; eski oran önceki hesaplarda kalır">
          <MoneyInput id="od-rate" sign="%" placeholder="4,25" value={text} invalid={!!error} focusOnAppear onValue={onText} />
        </OdField>
      )}
    </div>
  );
}

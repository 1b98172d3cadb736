// Adding or editing an installment purchase, on a card or not. A plan moved
// onto a card gives up the installments marked paid: the card bills them.

import { useMemo, useState } from 'preact/hooks';
import { addInstallment } from '../../state/item-builders';
import { useAppState } from '../../state/app-context';
import { paidPlanInstallments } from '../../state/paid-installments';
import { FormField, lengthHint, SuffixInput } from '../kit/fields';
import { FormSheet } from '../kit/form-sheet';
import { checkInstallment, INSTALLMENT_START, installmentFormValues } from './installment-model';
import { MonthlyInstallmentFields } from './form-inputs';
import { offeredCards, useItemForm } from './item-form';
import { PaidInstallmentsField } from './paid-installments-field';

export function InstallmentForm({ duzenle }: { duzenle?: string }) {
  const { aktif, data } = useAppState();
  const cards = useMemo(() => offeredCards(aktif), [aktif]);
  // Installments marked paid while the plan was paid from elsewhere: on a card they are given up.
  const [paidBefore] = useState(() => (duzenle ? paidPlanInstallments(data, duzenle) : 0));
  // The card the plan is charged to before the edit, when it is one.
  const [cardBefore] = useState(() => {
    const source = duzenle ? data.portfolio.obligations?.find((o) => o.id === duzenle)?.source_id : undefined;
    return cards.find((c) => c.id === source);
  });
  const item = useItemForm({
    duzenle,
    // A new purchase starts on the first card offered.
    addStart: { ...INSTALLMENT_START, source: cards[0]?.id ?? 'bank' },
    load: installmentFormValues,
    texts: { addTitle: 'Taksit ekle', editTitle: 'Taksiti düzenle', addSubmit: 'Taksiti ekle' },
    check: checkInstallment,
    // A plan on a card is paid with the card's statements.
    schedule: (v) => (cards.some((c) => c.id === v.source) ? null : { first: v.first, count: v.count }),
    build: addInstallment,
  });
  const { form } = item;
  const { values: v, errors } = form;
  const byCard = cards.some((c) => c.id === v.source);
  return (
    <FormSheet {...item.sheet} sahipKartta={byCard}>
      <FormField k="name" label="Ne aldın" error={errors.name} hint={lengthHint(v.name, 40)}>
        <SuffixInput {...form.bind('name')} placeholder="Örn. Buzdolabı" maxLength={40} />
      </FormField>
      <MonthlyInstallmentFields form={form} amountKey="amount" />
      <FormField
        k="source"
        label="Hangi karttan"
        hint={v.source !== 'bank' ? 'Taksit kartın ekstresinde sayılır; ayrıca ödenecek gibi görünmez' : undefined}
      >
        <select class="ek-select" {...form.bind('source')}>
          {cards.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
          <option value="bank">Kartsız (mağaza / banka hesabı)</option>
        </select>
      </FormField>
      {byCard && paidBefore > 0 && <p class="ek-info">{`Ödendi işaretlenen ${paidBefore} taksit geri alınır: kartın ekstresiyle ödenir.`}</p>}
      {cardBefore && v.source !== cardBefore.id && (
        <p class="ek-info">
          {byCard
            ? `Taksit ${cardBefore.name} kartından ${cards.find((c) => c.id === v.source)?.name ?? ''} kartına geçer: kesilmiş ekstrelerdeki taksitler ${cardBefore.name} kartında kalır, kalanlar yeni kartın ekstresinde sayılır.`
            : `Taksit ${cardBefore.name} kartından çıkar: kalan taksitler ayrıca ödenecek olarak görünür.`}
        </p>
      )}
      <PaidInstallmentsField {...item.paid} />
    </FormSheet>
  );
}

// The item forms: drawing each edit form, and one edit submission's change
// (the edit merge and the profile) with what its save would send.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import { addRecurring } from '../../state/item-builders';
import { setItemOwner } from '../../state/profiles';
import { recordsFromState } from '../../state/state-records';
import { asEdit } from '../../state/edit-merge';
import { canonicalRecords, diffRecords } from '../../storage/record-diff';
import { BENCH_STATES, mountForBench } from '../../test-support/screen-bench';
import { visibleOf } from '../../test-support/shown-states';
import { AddEditLayer } from '../cards/add-edit-layer';
import { checkRecurring, recurringFormValues } from './recurring-model';

for (const [name, makeState] of BENCH_STATES) {
  const state = makeState();
  const p = state.portfolio;
  const obligationOf = (kind: string) => p.obligations!.find((o) => o.kind === kind)!.id;
  const edited: [kind: string, ref: string][] = [
    ['overdraft', p.overdrafts![0]!.account.source_id],
    ['loan', p.loans![0]!.id],
    ['cheque', obligationOf('cheque')],
    ['recurring', obligationOf('recurring')],
    ['installment', obligationOf('installment')],
    ['personal_debt', p.personal_debts![0]!.debt.id],
  ];
  const drawn = await mountForBench(<AddEditLayer />, state);

  describe(`edit forms, ${name}`, () => {
    for (const [kind, ref] of edited) {
      bench(`${kind} edit form mount (open, then close)`, () => {
        act(() => drawn.navigation().open({ type: 'edit', kind, ref }));
        act(() => drawn.navigation().close());
      });
    }
  });

  const billId = obligationOf('recurring');
  const checked = checkRecurring(recurringFormValues(visibleOf(state), billId));
  if (!checked.ok) throw new Error(`the bill's own texts do not pass: ${JSON.stringify(checked.errors)}`);
  const edit = asEdit(billId, (s) => addRecurring(s, { ...checked.draft, id: billId }), '2026-05-20');
  const submit = (s: typeof state) => setItemOwner(edit(s), billId, 'kisisel');
  const before = canonicalRecords(recordsFromState(state));
  const sent = diffRecords(before, canonicalRecords(recordsFromState(submit(state))));
  console.log(`${name}: an unchanged recurring payment edit sends ${sent.upserts.map((r) => `${r.entity}/${r.id}`).join(', ')}; deletes ${sent.deletes.length}`);

  describe(`edit submit, ${name}`, () => {
    bench('recurring payment edit: asEdit + setItemOwner', () => {
      submit(state);
    });
  });
}

// Opening the settings: the main page (profile rows with their record counts,
// the archive and trash counts) and the trash page, on the 20× portfolio with
// 100 archived and 100 (then 200) trashed items; and deleting a profile of
// 100 items into the trash. "open" closes the sheet and opens it again.
import { act } from 'preact/test-utils';
import { bench, describe } from 'vitest';
import type { Owner } from '../../engine';
import type { Label } from '../../state/item-label';
import { itemIds } from '../../state/item-lists';
import { mapEntries } from '../../state/profiles';
import { sampleToday } from '../../state/sample-data';
import type { AppState } from '../../state/store';
import { trashList } from '../../state/trash';
import { benchState } from '../../test-support/bench-portfolio';
import { mountForBench } from '../../test-support/screen-bench';
import { deleteOwner } from '../profiles/owner-ops';
import { SettingsLayer } from './settings-sheet';

const owners: Owner[] = [
  { id: 'ada', name: 'Ada', color: '#19b5a8' },
  { id: 'firma', name: 'Firma', color: '#4c7dff' },
];

/** The 20× portfolio in two profiles (Firma holds `firmaItems` items), `archived` items archived and `trashed` in the trash. */
function settingsState(archived: number, trashed: number, firmaItems = 100): AppState {
  const base = benchState(20);
  let k = 0;
  const portfolio = mapEntries({ ...base.portfolio, owners }, (_id, entry) => ({ ...entry, owner_id: k++ < firmaItems ? 'firma' : 'ada' }));
  const labels = new Map(base.labels);
  const ids = itemIds(portfolio);
  const mark = (from: number, count: number, fields: Partial<Label>) => {
    for (const id of ids.slice(from, from + count)) labels.set(id, { ...(labels.get(id) ?? { name: id }), ...fields });
  };
  mark(ids.length - archived - trashed, archived, { archived: true, updated_at: sampleToday });
  mark(ids.length - trashed, trashed, { silindi: sampleToday, updated_at: sampleToday });
  return { portfolio, labels };
}

const cases: [string, AppState, string | undefined][] = [
  ['main page, 100 archived and 100 trashed (target ≤ 30 ms)', settingsState(100, 100), undefined],
  ['trash page, 200 entries (target ≤ 20 ms)', settingsState(0, 200), 'cop'],
];

for (const [name, state, sayfa] of cases) {
  const shown = await mountForBench(<SettingsLayer />, state);
  describe(`settings, 20×: ${name}`, () => {
    bench('open', () => {
      act(() => shown.navigation().close());
      act(() => shown.navigation().open({ type: 'settings', sayfa }));
    });
  });
}

// What the trash page works out before drawing, apart from the drawing itself.
describe('trash list, 20×', () => {
  const state = settingsState(0, 200);
  bench('200 entries', () => {
    trashList(state, sampleToday);
  });
});

describe('deleting a profile, 20×', () => {
  const state = settingsState(0, 0);
  bench('into the trash, 100 items (target ≤ 20 ms)', () => {
    deleteOwner(state, 'firma', { tur: 'cop', today: sampleToday });
  });
});

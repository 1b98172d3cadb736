// Today as the shell draws it: the view model worked out once per state and
// day, for the screen's tests, benchmark and browser fixture.

import { useMemo } from 'preact/hooks';
import { todayModel } from '../screens/today/today-model';
import { TodayScreen } from '../screens/today/today-screen';
import { useAppState } from '../state/app-context';

export function TodayHost() {
  const { aktif, ctx } = useAppState();
  const m = useMemo(() => todayModel(aktif, ctx), [aktif, ctx]);
  return <TodayScreen m={m} />;
}

// Opens the setup wizard once, right after the state has loaded, when there is
// nothing to pay yet and setup was never finished. It does not look again in
// the same run: a user who closes the wizard is not chased by it.

import { useEffect } from 'preact/hooks';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { readSetupProgress } from '../../storage/setup-progress';
import { isPortfolioEmpty } from './portfolio-empty';

export function WizardAutoOpener() {
  const { data } = useAppState();
  const { katman, open } = useAppNavigation();
  useEffect(() => {
    if (katman === null && isPortfolioEmpty(data.portfolio) && !readSetupProgress().bitti) open({ type: 'sihirbaz' });
    // Once, on the state of the first drawing.
  }, []);
  return null;
}

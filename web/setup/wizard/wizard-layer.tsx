import { useAppNavigation } from '../../state/app-context';
import { SetupWizard } from './setup-wizard';

/** The layer "sihirbaz": the setup wizard while it is the open layer. */
export function WizardLayer() {
  const { katman } = useAppNavigation();
  return katman?.type === 'sihirbaz' ? <SetupWizard /> : null;
}

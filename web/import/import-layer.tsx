// The layer "import": the import sheet while it is the open layer.

import { useAppNavigation } from '../state/app-context';
import { ImportDialog } from './import-dialog';

export function ImportLayer() {
  const { katman, close } = useAppNavigation();
  if (katman?.type !== 'import') return null;
  return <ImportDialog onClose={close} />;
}

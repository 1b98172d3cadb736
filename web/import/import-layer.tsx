// The layer "import": the import sheet while it is the open layer.

import { useApp } from '../storage/app-context';
import { ImportDialog } from './import-dialog';

export function ImportLayer() {
  const { katman, close } = useApp();
  if (katman?.type !== 'import') return null;
  return <ImportDialog onClose={close} />;
}

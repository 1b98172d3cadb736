// The host of the detail drawer among the window's layers. Keyed by the item
// id, so opening another item starts with every form and confirmation closed.

import { useAppNavigation } from '../../state/app-context';
import { DetailDrawer } from './detail-drawer';

export function DetailLayer() {
  const { katman } = useAppNavigation();
  if (katman?.type !== 'detail') return null;
  return <DetailDrawer key={katman.ref} refId={katman.ref} />;
}

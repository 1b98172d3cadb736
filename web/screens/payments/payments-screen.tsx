import { ScreenPlaceholder } from '../screen-placeholder';

export function PaymentsScreen() {
  return <ScreenPlaceholder title="Ödemeler" />;
}

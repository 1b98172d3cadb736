import { ScreenPlaceholder } from '../screen-placeholder';

export function TransactionsScreen() {
  return <ScreenPlaceholder title="Hareketler" />;
}

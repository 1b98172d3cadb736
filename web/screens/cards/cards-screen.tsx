import { ScreenPlaceholder } from '../screen-placeholder';

export function CardsScreen() {
  return <ScreenPlaceholder title="Kartlar" />;
}

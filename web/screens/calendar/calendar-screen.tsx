import { ScreenPlaceholder } from '../screen-placeholder';

export function CalendarScreen() {
  return <ScreenPlaceholder title="Takvim" />;
}

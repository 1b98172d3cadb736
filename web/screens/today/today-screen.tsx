import { ScreenPlaceholder } from '../screen-placeholder';
import type { TodayModel } from './today-model';

export function TodayScreen(_props: { m: TodayModel }) {
  return <ScreenPlaceholder title="Bugün" />;
}

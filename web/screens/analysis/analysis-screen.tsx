import { ScreenPlaceholder } from '../screen-placeholder';

export function AnalysisScreen() {
  return <ScreenPlaceholder title="Analiz" />;
}

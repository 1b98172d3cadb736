// The Analysis tab: the debts as a whole in six blocks. The screen writes
// nothing; its bars and card rows open the item's detail drawer.

import { useMemo } from 'preact/hooks';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { analysisFigures } from './analysis-model';
import { BillsSection, DistributionSection, InterestSection, LoadSection, TrendSection, UsageSection } from './analysis-sections';
import './analysis.css';

export function AnalysisScreen() {
  const state = useAppState();
  const { open } = useAppNavigation();
  const model = useMemo(() => analysisFigures(state), [state.aktif, state.ctx]);
  const ac = (ref: string) => open({ type: 'detail', ref });
  return (
    <div class="screen">
      <div class="screen-head">
        <h1>Analiz</h1>
        <p>Borçlarının genel durumu: nereye dağılmış, hangi ay sıkışık, neyin maliyeti yüksek</p>
      </div>
      {model.bos ? (
        <p class="empty">Kayıt yok. Kart, kredi ya da düzenli ödeme ekleyince burada görünür.</p>
      ) : (
        <div class="an-izgara">
          <TrendSection gidisat={model.gidisat} />
          <DistributionSection analiz={model.analiz} />
          <LoadSection analiz={model.analiz} />
          <InterestSection analiz={model.analiz} ac={ac} />
          <UsageSection kartOzeti={model.kartOzeti} kartSahipleri={model.kartSahipleri} kartlar={model.kartlar} ac={ac} />
          <BillsSection faturalar={model.faturalar} ac={ac} />
        </div>
      )}
    </div>
  );
}

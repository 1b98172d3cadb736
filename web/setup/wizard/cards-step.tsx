import { useState } from 'preact/hooks';
import { KindTileIcon } from '../../forms/kit/icons';
import { ImportDialog } from '../../import/import-dialog';
import { useAppState } from '../../state/app-context';
import { WizardCardTable } from './wizard-card-table';
import { WizardHeading } from './wizard-heading';

export function CardsStep() {
  const { data } = useAppState();
  const [importing, setImporting] = useState(false);
  const cardCount = (data.portfolio.cards ?? []).length;
  return (
    <>
      <WizardHeading alt="Her satır bir kart. Tab ile ilerle; kart numarasının tamamı değil, yalnız son 4 hanesi.">Kartlarını ekle</WizardHeading>
      <div class="sh-yollar">
        <button type="button" onClick={() => setImporting(true)}>
          <span class="ek-ico ek-ico-excel">
            <KindTileIcon ad="excel" size={22} />
          </span>
          <span>
            <b>Excel'den ya da eski uygulamadan getir</b>
            <small>CSV tablosu ya da eski uygulamanın JSON dosyası</small>
          </span>
        </button>
      </div>
      {cardCount > 0 && <p class="sh-durum">{`${cardCount} kart ekli. Yenilerini aşağıdan ekleyebilirsin.`}</p>}
      <WizardCardTable />
      {importing && <ImportDialog onClose={() => setImporting(false)} />}
    </>
  );
}

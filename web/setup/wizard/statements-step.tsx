import { useMemo } from 'preact/hooks';
import { setupChecklist } from '../../screens/today/today-model';
import { useAppState } from '../../state/app-context';
import { WizardHeading } from './wizard-heading';
import { WizardStatementTable } from './wizard-statement-table';

export function StatementsStep() {
  const { data } = useAppState();
  const hasCard = useMemo(() => setupChecklist(data).kart, [data]);
  return (
    <>
      <WizardHeading alt="Kartın son ekstresindeki dönem borcunu yaz; asgari boşsa tahmin edilir. Böylece vadeler ve kullanılabilir limit hemen hesaplanır.">
        Son ekstreler
      </WizardHeading>
      {hasCard ? <WizardStatementTable /> : <p class="sh-not">Önce kart ekle; sonra ekstreleri buradan girersin.</p>}
    </>
  );
}

import { useState } from 'preact/hooks';
import { errorReportsEnabled, setErrorReports } from '../../sync/error-reports';
import { RowText } from './settings-frame';

/** Sends crash reports while on; the choice is kept on this device and applies at once. */
export function ErrorReportSwitch() {
  const [on, setOn] = useState(errorReportsEnabled);
  return (
    <label class="ayr-satir ayr-git ayr-isaret ayr-yesil">
      <input
        type="checkbox"
        checked={on}
        onChange={(e) => {
          const next = e.currentTarget.checked;
          setOn(next);
          setErrorReports(next);
        }}
      />
      <RowText
        baslik="Hata raporları"
        alt="Uygulama çökerse teknik bir rapor gönderilir: tutar, kayıt adı, e-posta ya da kimlik içermez"
      />
    </label>
  );
}

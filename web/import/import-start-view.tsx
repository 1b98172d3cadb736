// The sheet before a file is loaded: the template and the file choice.

export interface StartViewProps {
  templateMessage: string | null;
  savingTemplate: boolean;
  onTemplate(): void;
  /** Given the file input once the user has chosen. */
  onFile(input: HTMLInputElement): void;
  fileError: string | null;
}

const KIND_WORDS = ['Kredi kartı', 'Kredi', 'Düzenli ödeme', 'Çek', 'Kişiye borç'].map((word) => `"${word}"`);

export function StartView(props: StartViewProps) {
  return (
    <div class="ak-sec">
      <p>Kartlarını, kredilerini ve diğer borçlarını tuttuğun tabloyu seç. Sütunları biz eşleştiririz, sen kontrol edersin.</p>
      <div class="ak-sablon">
        <div>
          <b>Hazır şablonla daha kolay</b>
          <ol>
            <li>Şablonu indir ve Excel'de aç; her türden bir örnek satır var.</li>
            <li>
              Örnek satırları silip kendi kartlarını, kredilerini, düzenli ödemelerini, çeklerini yaz. Tür sütununa{' '}
              {KIND_WORDS.slice(0, -1).join(', ')} ya da {KIND_WORDS[KIND_WORDS.length - 1]} yaz.
            </li>
            <li>Kaydet (biçimi değiştirme) ve aşağıdan seç.</li>
          </ol>
          <small>KMH'yi faiz bilgisiyle birlikte Ekle → Hesap (KMH) ile ekle.</small>
        </div>
        <button type="button" class="btn-plain" disabled={props.savingTemplate} onClick={props.onTemplate}>
          Şablonu indir
        </button>
      </div>
      {props.templateMessage !== null && <p class="ak-not">{props.templateMessage}</p>}
      <label class="btn-primary ak-dosya">
        CSV dosyası seç
        <input type="file" class="ak-dosya-girdi" accept=".csv,.txt,.xlsx,.xls,.json" onChange={(e) => props.onFile(e.currentTarget)} />
      </label>
      <p class="ak-not">
        Excel dosyası için: Excel'de Dosya → Farklı kaydet → "CSV (noktalı virgülle ayrılmış)". Tam kart numarası okunmaz, yalnız son 4
        hane alınır.
      </p>
      {props.fileError !== null && <p class="ak-hata">{props.fileError}</p>}
    </div>
  );
}

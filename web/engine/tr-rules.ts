// The Turkish rules package: weekend days, public holidays with their eves,
// the taxes added to interest and the regulator's card minimum-payment shares,
// each row with the official text it was taken from and the day it was last
// compared with that text. Built once and frozen; every calculation shares it.

import type { IsoDate } from './dates';
import type { CardMinRateRow, HolidayRow, InterestTaxRow, RulesPackage } from './rules';

const CHECKED = '2026-11-14';

// Law No. 2429 on national and public holidays.
const LAW_2429 = 'https://www.mevzuat.gov.tr/mevzuat?MevzuatNo=2429&MevzuatTur=1&MevzuatTertip=5';
// The religious-days table that fixes the festival dates of each year.
const RELIGIOUS = 'https://vakithesaplama.diyanet.gov.tr/dinigunler.php';
// Presidential Decision 7345 (BSMV 15 % on consumer loans), Official Gazette 07.07.2023.
const GAZETTE_2023_07_07 = 'https://www.resmigazete.gov.tr/eskiler/2023/07/20230707.htm';
// Presidential Decision 5729 (BSMV 10 % on consumer loans), Official Gazette 11.06.2022.
const GAZETTE_2022_06_11 = 'https://www.resmigazete.gov.tr/eskiler/2022/06/20220611.htm';
// Expenditure Taxes Law No. 6802, the base of BSMV and of its general 5 % rate.
const LAW_6802 = 'https://www.mevzuat.gov.tr/mevzuat?MevzuatNo=6802&MevzuatTur=1&MevzuatTertip=3';
// Presidential Decision 10094 (commercial KKDF), Official Gazette 18.07.2025.
const GAZETTE_2025_07_18 = 'https://www.resmigazete.gov.tr/eskiler/2025/07/20250718.htm';
// Board decisions of the banking regulator on card minimum payments.
const BDDK = 'https://www.bddk.org.tr';

function holiday(date: IsoDate, name: string, half_day: boolean, source: string): HolidayRow {
  return Object.freeze({ date, name, half_day, source, checked: CHECKED });
}

function freezeRows<T extends object>(rows: T[]): readonly T[] {
  return Object.freeze(rows.map((row) => Object.freeze({ ...row })));
}

const holidays: readonly HolidayRow[] = Object.freeze([
  holiday("2025-01-01", "Yılbaşı", false, LAW_2429),
  holiday("2025-03-29", "Ramazan Bayramı arifesi", true, RELIGIOUS),
  holiday("2025-03-30", "Ramazan Bayramı 1. gün", false, RELIGIOUS),
  holiday("2025-03-31", "Ramazan Bayramı 2. gün", false, RELIGIOUS),
  holiday("2025-04-01", "Ramazan Bayramı 3. gün", false, RELIGIOUS),
  holiday("2025-04-23", "Ulusal Egemenlik ve Çocuk Bayramı", false, LAW_2429),
  holiday("2025-05-01", "Emek ve Dayanışma Günü", false, LAW_2429),
  holiday("2025-05-19", "Atatürk'ü Anma, Gençlik ve Spor Bayramı", false, LAW_2429),
  holiday("2025-06-05", "Kurban Bayramı arifesi", true, RELIGIOUS),
  holiday("2025-06-06", "Kurban Bayramı 1. gün", false, RELIGIOUS),
  holiday("2025-06-07", "Kurban Bayramı 2. gün", false, RELIGIOUS),
  holiday("2025-06-08", "Kurban Bayramı 3. gün", false, RELIGIOUS),
  holiday("2025-06-09", "Kurban Bayramı 4. gün", false, RELIGIOUS),
  holiday("2025-07-15", "Demokrasi ve Milli Birlik Günü", false, LAW_2429),
  holiday("2025-08-30", "Zafer Bayramı", false, LAW_2429),
  holiday("2025-10-28", "Cumhuriyet Bayramı arifesi (13.00'ten sonra)", true, LAW_2429),
  holiday("2025-10-29", "Cumhuriyet Bayramı", false, LAW_2429),
  holiday("2026-01-01", "Yılbaşı", false, LAW_2429),
  holiday("2026-03-19", "Ramazan Bayramı arifesi", true, RELIGIOUS),
  holiday("2026-03-20", "Ramazan Bayramı 1. gün", false, RELIGIOUS),
  holiday("2026-03-21", "Ramazan Bayramı 2. gün", false, RELIGIOUS),
  holiday("2026-03-22", "Ramazan Bayramı 3. gün", false, RELIGIOUS),
  holiday("2026-04-23", "Ulusal Egemenlik ve Çocuk Bayramı", false, LAW_2429),
  holiday("2026-05-01", "Emek ve Dayanışma Günü", false, LAW_2429),
  holiday("2026-05-19", "Atatürk'ü Anma, Gençlik ve Spor Bayramı", false, LAW_2429),
  holiday("2026-05-26", "Kurban Bayramı arifesi", true, RELIGIOUS),
  holiday("2026-05-27", "Kurban Bayramı 1. gün", false, RELIGIOUS),
  holiday("2026-05-28", "Kurban Bayramı 2. gün", false, RELIGIOUS),
  holiday("2026-05-29", "Kurban Bayramı 3. gün", false, RELIGIOUS),
  holiday("2026-05-30", "Kurban Bayramı 4. gün", false, RELIGIOUS),
  holiday("2026-07-15", "Demokrasi ve Milli Birlik Günü", false, LAW_2429),
  holiday("2026-08-30", "Zafer Bayramı", false, LAW_2429),
  holiday("2026-10-28", "Cumhuriyet Bayramı arifesi (13.00'ten sonra)", true, LAW_2429),
  holiday("2026-10-29", "Cumhuriyet Bayramı", false, LAW_2429),
  holiday("2027-01-01", "Yılbaşı", false, LAW_2429),
  holiday("2027-03-08", "Ramazan Bayramı arifesi", true, RELIGIOUS),
  holiday("2027-03-09", "Ramazan Bayramı 1. gün", false, RELIGIOUS),
  holiday("2027-03-10", "Ramazan Bayramı 2. gün", false, RELIGIOUS),
  holiday("2027-03-11", "Ramazan Bayramı 3. gün", false, RELIGIOUS),
  holiday("2027-04-23", "Ulusal Egemenlik ve Çocuk Bayramı", false, LAW_2429),
  holiday("2027-05-01", "Emek ve Dayanışma Günü", false, LAW_2429),
  holiday("2027-05-15", "Kurban Bayramı arifesi", true, RELIGIOUS),
  holiday("2027-05-16", "Kurban Bayramı 1. gün", false, RELIGIOUS),
  holiday("2027-05-17", "Kurban Bayramı 2. gün", false, RELIGIOUS),
  holiday("2027-05-18", "Kurban Bayramı 3. gün", false, RELIGIOUS),
  holiday("2027-05-19", "Atatürk'ü Anma, Gençlik ve Spor Bayramı + Kurban Bayramı 4. gün", false, RELIGIOUS),
  holiday("2027-07-15", "Demokrasi ve Milli Birlik Günü", false, LAW_2429),
  holiday("2027-08-30", "Zafer Bayramı", false, LAW_2429),
  holiday("2027-10-28", "Cumhuriyet Bayramı arifesi (13.00'ten sonra)", true, LAW_2429),
  holiday("2027-10-29", "Cumhuriyet Bayramı", false, LAW_2429),
]);

const interestTax: readonly InterestTaxRow[] = freezeRows<InterestTaxRow>([
  {
    profile: 'individual',
    product: 'loan',
    valid_from: '2023-07-07',
    kkdf_bp: 1500,
    bsmv_bp: 1500,
    verified: true,
    source: GAZETTE_2023_07_07,
    checked: CHECKED,
    note: 'Tüketici kredisi, kullandırım tarihine göre. BSMV %15 (CK 7345, RG 07.07.2023/32241); KKDF %15 (2010/974, GİB özelgesi 06.06.2022).',
  },
  {
    profile: 'individual',
    product: 'loan',
    valid_from: '2022-06-11',
    kkdf_bp: 1500,
    bsmv_bp: 1000,
    verified: true,
    source: GAZETTE_2022_06_11,
    checked: CHECKED,
    note: 'Tüketici kredisi, 11.06.2022–06.07.2023 kullandırılan: BSMV %10 (CK 5729, RG 11.06.2022/31863).',
  },
  {
    profile: 'individual',
    product: 'loan',
    valid_from: '1900-01-01',
    kkdf_bp: 1500,
    bsmv_bp: 500,
    verified: true,
    source: LAW_6802,
    checked: CHECKED,
    note: 'Tüketici kredisi, 11.06.2022 öncesi: BSMV genel oran %5 (98/11591 1/1-h).',
  },
  {
    profile: 'individual',
    product: 'card',
    valid_from: '2023-07-07',
    kkdf_bp: 1500,
    bsmv_bp: 1500,
    verified: false,
    source: GAZETTE_2023_07_07,
    checked: CHECKED,
    note: 'Kredi kartı, tahakkuk tarihine göre. KKDF %15 resmi (GİB özelgesi). BSMV: (ğ) bendinin kartı kapsadığı resmi metinden belirlenemedi; %15 varsayıldı, %5 olabilir.',
  },
  {
    profile: 'individual',
    product: 'card',
    valid_from: '2022-06-11',
    kkdf_bp: 1500,
    bsmv_bp: 1000,
    verified: false,
    source: GAZETTE_2022_06_11,
    checked: CHECKED,
    note: 'Kredi kartı, varsayım: tüketici kredisi BSMV geçişiyle aynı. Doğrulanmadı.',
  },
  {
    profile: 'individual',
    product: 'card',
    valid_from: '1900-01-01',
    kkdf_bp: 1500,
    bsmv_bp: 500,
    verified: false,
    source: LAW_6802,
    checked: CHECKED,
    note: 'Kredi kartı, 11.06.2022 öncesi: BSMV %5 varsayıldı.',
  },
  {
    profile: 'individual',
    product: 'overdraft',
    valid_from: '2023-07-07',
    kkdf_bp: 1500,
    bsmv_bp: 1500,
    verified: false,
    source: GAZETTE_2023_07_07,
    checked: CHECKED,
    note: 'KMH, tahakkuk tarihine göre (karar 14.11.2026). KKDF %15 tüketici kredisi tanımından çıkarım; BSMV kart ile aynı belirsizlik, %15 varsayıldı.',
  },
  {
    profile: 'individual',
    product: 'overdraft',
    valid_from: '2022-06-11',
    kkdf_bp: 1500,
    bsmv_bp: 1000,
    verified: false,
    source: GAZETTE_2022_06_11,
    checked: CHECKED,
    note: 'KMH, varsayım: tüketici kredisi BSMV geçişiyle aynı. Doğrulanmadı.',
  },
  {
    profile: 'individual',
    product: 'overdraft',
    valid_from: '1900-01-01',
    kkdf_bp: 1500,
    bsmv_bp: 500,
    verified: false,
    source: LAW_6802,
    checked: CHECKED,
    note: 'KMH, 11.06.2022 öncesi: BSMV %5 varsayıldı.',
  },
  {
    profile: 'commercial',
    valid_from: '1900-01-01',
    kkdf_bp: 0,
    bsmv_bp: 500,
    verified: true,
    source: GAZETTE_2025_07_18,
    checked: CHECKED,
    note: 'Ticari TL: BSMV %5 (98/11591 1/1-h, diğer banka muameleleri); KKDF %0 (2004/7633; 19.07.2025 sonrası CK 10094, RG 18.07.2025/32959). Döviz/altın KKDF %1 V1 kapsamı dışında.',
  },
]);

const cardMinRate: readonly CardMinRateRow[] = freezeRows<CardMinRateRow>([
  {
    valid_from: '2020-03-30',
    threshold: 0,
    low_bp: 2000,
    high_bp: 2000,
    source: BDDK,
    checked: CHECKED,
    note: 'BDDK 8975: tüm kartlarda %20 (eşik yok; threshold 0 ve iki oran aynı).',
  },
  {
    valid_from: '2022-06-09',
    threshold: 2_500_000,
    low_bp: 2000,
    high_bp: 4000,
    source: BDDK,
    checked: CHECKED,
    note: 'BDDK 10222: limit > 25.000 TL %40.',
  },
  {
    valid_from: '2024-09-26',
    threshold: 5_000_000,
    low_bp: 2000,
    high_bp: 4000,
    source: BDDK,
    checked: CHECKED,
    note: 'BDDK 10970.',
  },
  {
    valid_from: '2026-10-01',
    threshold: 10_000_000,
    low_bp: 2000,
    high_bp: 4000,
    source: BDDK,
    checked: CHECKED,
    note: 'BDDK 11581 (01.10.2026): limit 100.000 TL ve altı %20, üstü %40; her kart kendi limitine göre. 2026-11-14 araştırması doğruladı; yürürlük tarihi ve limitin ölçüldüğü tarih (ekstre tarihi varsayıldı) karar metninden doğrulanamadı.',
  },
]);

export const trRules: RulesPackage = Object.freeze({
  id: 'tr',
  version: 1,
  note: "Türkiye kural paketi. Her satır resmi kaynağı ve kontrol tarihiyle girildi. verified=false satırlar resmi metinden doğrulanamadı; hesap 'vergi oranı doğrulanmadı' notu taşır.",
  assumptions: Object.freeze([
    "Asgari ödeme kararlarında yürürlük ya da 'hangi ekstreden itibaren' kuralı yok; karar tarihi valid_from sayıldı ve ekstrenin kesim tarihiyle karşılaştırılır.",
    '28.03.2020 öncesi asgari ödeme kuralları (yeni kartta ilk yıl %40 dahil) pakete alınmadı; o tarihten eski kesimli ekstrede asgari kuraldan hesaplanmaz.',
    'Kart ve KMH BSMV oranı (98/11591 1/1-ğ kapsamı) resmi metinden belirlenemedi; %15 varsayıldı (verified=false). 2026-11-14 araştırması: banka sözleşmeleri vergileri faizden ayrı hesaplar, güncel ikincil kaynaklar bireysel kart ve KMH için BSMV %15 + KKDF %15 der (CK 7345, RG 07.07.2023); karar: %15 kalır, bir bankanın güncel ücret tarifesiyle doğrulanınca verified=true yapılır.',
    'Resmi tatil 2025-2027, Diyanet resmi tatil tabloları ve 2429 sayılı Kanun. İdari izin (köprü) günleri resmi tatil değildir, bankalar açıktır; pakete alınmadı.',
    "Tatil verisi 2027-12-31'e kadar; Ekim 2027'de 2028 eklenmeli (uygulama 2027-11-01'den itibaren uyarır).",
  ]),
  holidays_until: '2027-12-31',
  weekend: Object.freeze([0, 6]),
  holidays,
  interest_tax: interestTax,
  card_min_rate: cardMinRate,
  heavy_month_threshold_x100: 125,
  fx_stale_days: 7,
  gram_per_troy_ounce_x10000: 311035,
  sources: Object.freeze({ holidays_law: LAW_2429 }),
});

export const defaultRules: RulesPackage = trRules;

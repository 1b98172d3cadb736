// The nine pages of the product tour, in order, and the card backgrounds its
// scenes draw with.

export interface TourPage {
  id: string;
  /** The kicker over the heading. */
  ust: string;
  baslik: string;
  metin: string;
  maddeler: readonly string[];
  /** Where the feature is found in the window. */
  nerede?: { masaustu: string };
}

export const TOUR_PAGES: readonly TourPage[] = [
  {
    id: 'hos',
    ust: 'Pelko',
    baslik: 'Bütün ödemelerin tek takvimde',
    metin: 'Kredi kartları, krediler, faturalar, kira, çek ve senetler. Pelko hangi gün ne ödeyeceğini söyler, hiçbirini unutturmaz.',
    maddeler: ['Son ödeme günü kaçmaz', 'Ay sonunu önceden görürsün', 'Hesap açmadan, internet olmadan çalışır'],
  },
  {
    id: 'ekle',
    ust: '1. adım',
    baslik: 'Ödemelerini bir kez ekle',
    metin: 'Kart için banka, kesim günü ve son ödeme günü yeter. Kredi için taksit tutarı ve sayısı, fatura ve kira için tutar ve gün.',
    maddeler: [
      'Tutarı her ay değişen faturayı “Tutar her ay değişir” diye işaretle',
      'Ailen ya da işin için ayrı profil aç',
      "Masaüstünde Excel'den toplu aktarabilirsin",
    ],
    nerede: { masaustu: 'Sağ üstteki + Ekle' },
  },
  {
    id: 'ekstre',
    ust: '2. adım',
    baslik: 'Ekstre gelince tutarı yaz',
    metin: 'Kartının ekstresi kesilince dönem borcunu ve asgari tutarı gir. Girmediğin ay için Pelko tahmin eder ve “yaklaşık” diye gösterir.',
    maddeler: ['Kesim günü geçen kartlar listede seni bekler', 'Kartın ayrıntısından da girebilirsin'],
    nerede: { masaustu: 'Üstteki Ekstre gir' },
  },
  {
    id: 'odeme',
    ust: '3. adım',
    baslik: 'Ödeyince işaretle',
    metin: 'Ödediğin kalemi seç: tamamı, asgari ya da istediğin tutar. Kalan borç ve kartta kullanılabilir limit kendiliğinden güncellenir.',
    maddeler: ['Kısmi ödemede kalan tutar ayrıca görünür', 'Ödenmeyen kalem gecikince kırmızı görünür'],
    nerede: { masaustu: 'Üstteki Ödeme bildir' },
  },
  {
    id: 'bugun',
    ust: 'Her gün',
    baslik: 'Bugün ekranı ne söyler?',
    metin: 'Bugün, bu hafta ve bu ay ne ödeyeceğin tek blokta. Gecikenler en üstte, altında senin için öneriler.',
    maddeler: ['Bu ay en az ne kadar ödemelisin', 'Hangi kartta ne kadar limit kaldı', 'Ödeme gününden önce bildirim gelir'],
  },
  {
    id: 'takvim',
    ust: 'Takvim',
    baslik: 'Ayın yükünü tek bakışta gör',
    metin: 'Hangi gün yüklü, hangi gün boş, takvimde renkli noktalarla görünür. Bir güne dokun, o günden başlayan 15 günlük listeyi aç.',
    maddeler: ['Hafta sonuna ve tatile düşen vade iş gününe kayar', 'Ay ve yıl seçerek ileriye git'],
  },
  {
    id: 'vade',
    ust: 'Vade bul',
    baslik: 'Alışverişi hangi kartla yapmalı?',
    metin: 'Bugün alışveriş yaparsan ödemesi en geç hangi kartta gelir, kaç gün nefes alırsın. Pelko kesim günlerine bakıp söyler.',
    maddeler: ['En uzun vadeli kart en üstte', 'Limiti yetmeyen kart uyarılır'],
    nerede: { masaustu: 'Üstteki Vade bul' },
  },
  {
    id: 'analiz',
    ust: 'Analiz',
    baslik: '12 ay sonrasını bugünden gör',
    metin: 'Önümüzdeki ayların ödeme yükü, yoğun aylar, kart doluluğu ve faize giden para. Planını buna göre yap.',
    maddeler: ['Yoğun ay önceden işaretlenir', 'Faiz maliyeti ayrı görünür'],
  },
  {
    id: 'guven',
    ust: 'Gizlilik',
    baslik: 'Verin sende, şifreli',
    metin: 'Hesap açman gerekmez. Bilgilerin bu cihazda şifreli durur, kimseye gönderilmez. İstersen eşinle ya da iş ortağınla uçtan uca şifreli paylaşırsın.',
    maddeler: ['Banka şifresi ya da kart numarası istenmez', 'Şifreli yedekle yeni cihaza taşı'],
  },
];

export const TOUR_GRADIENTS = {
  blue: 'linear-gradient(135deg, #2F6FEB, #1F4BB8)',
  red: 'linear-gradient(135deg, #E5484D, #A61E2B)',
  green: 'linear-gradient(135deg, #12A150, #0A6B36)',
} as const;

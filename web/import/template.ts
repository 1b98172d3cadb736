// The CSV template the import sheet offers: a header row every column of which
// the matching knows, and one sample row per kind.

export const TEMPLATE_FILE_NAME = 'Pelko aktarma şablonu.csv';

/** One header per import field, in field order. */
export const TEMPLATE_COLUMNS = [
  'Tür',
  'Banka',
  'Ad',
  'Son 4 hane',
  'Limit',
  'Dönem borcu',
  'Asgari ödeme',
  'Kesim günü',
  'Son ödeme günü',
  'Kredi tutarı',
  'Taksit tutarı',
  'Taksit sayısı',
  'İlk taksit tarihi',
  'Faiz oranı',
  'Kişi',
  'Para birimi',
] as const;

type TemplateColumn = (typeof TEMPLATE_COLUMNS)[number];

function sampleRow(cells: Partial<Record<TemplateColumn, string>>): readonly string[] {
  return TEMPLATE_COLUMNS.map((column) => cells[column] ?? '');
}

/** A card, a loan, a recurring payment, a cheque and a personal debt, each named "ÖRNEK …". */
export const TEMPLATE_SAMPLE_ROWS: readonly (readonly string[])[] = [
  sampleRow({
    Tür: 'Kredi kartı',
    Banka: 'Garanti BBVA',
    Ad: 'ÖRNEK Bonus',
    'Son 4 hane': '1234',
    Limit: '100.000',
    'Dönem borcu': '12.450',
    'Kesim günü': '11',
    'Son ödeme günü': '21',
  }),
  sampleRow({
    Tür: 'Kredi',
    Banka: 'İş Bankası',
    Ad: 'ÖRNEK İhtiyaç kredisi',
    'Kredi tutarı': '150.000',
    'Taksit tutarı': '8.500',
    'Taksit sayısı': '24',
    'İlk taksit tarihi': '15.12.2026',
    'Faiz oranı': '3,29',
  }),
  sampleRow({ Tür: 'Düzenli ödeme', Ad: 'ÖRNEK Kira', 'Dönem borcu': '15.000', 'Son ödeme günü': '5' }),
  sampleRow({
    Tür: 'Çek',
    Banka: 'Akbank',
    Ad: 'ÖRNEK Çek 0012',
    'Dönem borcu': '40.000',
    'İlk taksit tarihi': '20.12.2026',
    Kişi: 'Demir Yapı Ltd.',
  }),
  sampleRow({
    Tür: 'Kişiye borç',
    Ad: "ÖRNEK Ayşe'ye borç",
    'Dönem borcu': '5.000',
    'İlk taksit tarihi': '01.01.2027',
    Kişi: 'Ayşe',
    'Para birimi': 'TL',
  }),
];

function csvCell(text: string): string {
  return /[;"\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The template file's text: a byte-order mark, then ";"-separated rows, each ended by CR LF. */
export function buildTemplateCsv(): string {
  const rows = [TEMPLATE_COLUMNS, ...TEMPLATE_SAMPLE_ROWS];
  return `\uFEFF${rows.map((cells) => cells.map(csvCell).join(';')).join('\r\n')}\r\n`;
}

// The bank, card network and card program catalogs. Names are the outside
// parties' own; the order of `banks` is the display order.

import type { Label } from './label';
import { turkishLower } from './turkish-text';

export interface Bank {
  id: string;
  name: string;
  chip: string; // short name for chips and badges
  color: string | null; // "#" and six hexadecimal digits
}

function bank(id: string, name: string, chip: string, color: string | null): Bank {
  return Object.freeze({ id, name, chip, color });
}

export const banks: readonly Bank[] = Object.freeze([
  bank('ziraat', 'Ziraat Bankası', 'Ziraat', '#E10514'),
  bank('isbank', 'İş Bankası', 'İş', '#013682'),
  bank('garanti', 'Garanti BBVA', 'Garanti', '#00843D'),
  bank('akbank', 'Akbank', 'Akbank', '#DC0005'),
  bank('yapikredi', 'Yapı Kredi', 'Yapı Kredi', '#004990'),
  bank('qnb', 'QNB', 'QNB', '#870052'),
  bank('halkbank', 'Halkbank', 'Halkbank', '#005697'),
  bank('vakifbank', 'VakıfBank', 'VakıfBank', '#FDB913'),
  bank('denizbank', 'DenizBank', 'DenizBank', '#00529A'),
  bank('teb', 'TEB', 'TEB', '#00953A'),
  bank('ing', 'ING', 'ING', '#FF6600'),
  bank('hsbc', 'HSBC', 'HSBC', '#DB0011'),
  bank('enpara', 'Enpara', 'Enpara', '#B44EA7'),
  bank('sekerbank', 'Şekerbank', 'Şekerbank', '#007A3D'),
  bank('fibabanka', 'Fibabanka', 'Fibabanka', '#84BD00'),
  bank('odeabank', 'Odeabank', 'Odeabank', null),
  bank('anadolubank', 'Anadolubank', 'Anadolubank', null),
  bank('alternatifbank', 'Alternatif Bank', 'Alternatif', '#9E0D49'),
  bank('burgan', 'Burgan Bank / ON', 'Burgan', null),
  bank('icbc', 'ICBC Turkey', 'ICBC', null),
  bank('fups', 'FUPS Bank', 'FUPS', null),
  bank('ziraatdinamik', 'Ziraat Dinamik', 'Dinamik', null),
  bank('kuveytturk', 'Kuveyt Türk', 'Kuveyt Türk', '#16A086'),
  bank('albaraka', 'Albaraka', 'Albaraka', '#E21836'),
  bank('turkiyefinans', 'Türkiye Finans', 'T. Finans', '#00436A'),
  bank('ziraatkatilim', 'Ziraat Katılım', 'Z. Katılım', '#EB1C23'),
  bank('vakifkatilim', 'Vakıf Katılım', 'V. Katılım', '#25477B'),
  bank('emlakkatilim', 'Emlak Katılım', 'E. Katılım', '#04519B'),
  bank('tom', 'TOM Bank', 'TOM', null),
  bank('dunyakatilim', 'Dünya Katılım', 'D. Katılım', null),
  bank('aktif', 'Aktif Bank', 'Aktif', '#DA291C'),
]);

// The quick picks of the bank picker.
export const popularBanks: readonly Bank[] = Object.freeze(banks.slice(0, 8));

const banksById = new Map(banks.map((row) => [row.id, row]));

export function bankById(id: string | null | undefined): Bank | undefined {
  return id ? banksById.get(id) : undefined;
}

// Banks whose name or chip contains the trimmed query, under Turkish case
// rules, in catalog order; every bank for an empty query.
export function searchBanks(query: string): Bank[] {
  const needle = turkishLower(query.trim());
  if (!needle) return [...banks];
  return banks.filter((row) => turkishLower(row.name).includes(needle) || turkishLower(row.chip).includes(needle));
}

export function bankChip(label: Pick<Label, 'bank_id' | 'bank'> | null | undefined, fallback: string): string {
  return bankById(label?.bank_id)?.chip || label?.bank || fallback;
}

export interface CardNetwork {
  id: string;
  name: string;
}

export const cardNetworks: readonly CardNetwork[] = Object.freeze(
  [
    { id: 'visa', name: 'Visa' },
    { id: 'mastercard', name: 'Mastercard' },
    { id: 'troy', name: 'Troy' },
    { id: 'amex', name: 'Amex' },
  ].map((row) => Object.freeze(row)),
);

const bankPrograms = new Map<string, readonly string[]>(
  (
    [
      ['ziraat', ['Bankkart', 'Bankkart Başak']],
      ['ziraatdinamik', ['Bankkart']],
      ['ziraatkatilim', ['Bankkart']],
      ['halkbank', ['Paraf', 'Parafly']],
      ['emlakkatilim', ['Paraf']],
      ['dunyakatilim', ['Paraf']],
      ['vakifbank', ['World', 'World Business']],
      ['vakifkatilim', ['VKart']],
      ['isbank', ['Maximum', 'Maximiles', 'Privia', 'Maximum Ticari']],
      ['garanti', ['Bonus', 'Miles&Smiles', 'Shop&Fly', 'Money Bonus', 'American Express', 'Bonus Business']],
      ['akbank', ['Axess', 'Wings', 'Free', 'Axess Business']],
      ['yapikredi', ['World', 'Play', 'adios', 'Crystal', 'World Business']],
      ['qnb', ['QNB Kart (CardFinans)']],
      ['denizbank', ['Bonus']],
      ['teb', ['Bonus']],
      ['ing', ['Bonus']],
      ['sekerbank', ['Bonus']],
      ['alternatifbank', ['Bonus']],
      ['icbc', ['Bonus']],
      ['hsbc', ['Advantage', 'Premier']],
      ['odeabank', ['Axess']],
      ['anadolubank', ['World']],
      ['albaraka', ['World']],
      ['burgan', ['Maximum', 'ON']],
      ['kuveytturk', ['Sağlam Kart', 'Miles&Smiles']],
      ['turkiyefinans', ['Happy', 'Bonus']],
      ['tom', ['Hadi']],
      ['aktif', ['Passo']],
    ] as const
  ).map(([id, programs]) => [id, Object.freeze([...programs])]),
);

const NO_PROGRAMS: readonly string[] = Object.freeze([]);

export function programsOf(bankId: string | null | undefined): readonly string[] {
  return (bankId && bankPrograms.get(bankId)) || NO_PROGRAMS;
}

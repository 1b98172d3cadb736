// The bank, card network and card program catalogs, the one list of each that
// the pickers, the import and the logo catalog (forms/logo-catalog.ts) read.
// Names are the outside parties' own; the order of `banks` is the display order.

import type { Label } from './label';
import { turkishLower } from './turkish-text';

/**
 * A brand mark the application shows: the name it goes by under its image
 * (alternative text and tooltip; the brand's full name, which may differ from
 * the picker's) and the short text our own tile writes in place of the image.
 */
export interface BrandMark {
  name: string;
  short: string;
}

export interface Bank {
  id: string;
  name: string;
  chip: string; // short name for chips and badges
  color: string | null; // "#" and six hexadecimal digits
  mark?: BrandMark; // absent: the bank has no logo
}

function bank(id: string, name: string, chip: string, color: string | null, mark?: BrandMark): Bank {
  return Object.freeze(mark ? { id, name, chip, color, mark: Object.freeze(mark) } : { id, name, chip, color });
}

const mark = (name: string, short = name): BrandMark => ({ name, short });

export const banks: readonly Bank[] = Object.freeze([
  bank('ziraat', 'Ziraat Bankası', 'Ziraat', '#E10514', mark('T.C. Ziraat Bankası', 'Ziraat')),
  bank('isbank', 'İş Bankası', 'İş', '#013682', mark('Türkiye İş Bankası', 'İş Bankası')),
  bank('garanti', 'Garanti BBVA', 'Garanti', '#00843D', mark('Garanti BBVA', 'Garanti')),
  bank('akbank', 'Akbank', 'Akbank', '#DC0005', mark('Akbank')),
  bank('yapikredi', 'Yapı Kredi', 'Yapı Kredi', '#004990', mark('Yapı Kredi')),
  bank('qnb', 'QNB', 'QNB', '#870052', mark('QNB Bank', 'QNB')),
  bank('halkbank', 'Halkbank', 'Halkbank', '#005697', mark('Halkbank')),
  bank('vakifbank', 'VakıfBank', 'VakıfBank', '#FDB913', mark('VakıfBank')),
  bank('denizbank', 'DenizBank', 'DenizBank', '#00529A', mark('DenizBank')),
  bank('teb', 'TEB', 'TEB', '#00953A', mark('TEB')),
  bank('ing', 'ING', 'ING', '#FF6600', mark('ING')),
  bank('hsbc', 'HSBC', 'HSBC', '#DB0011', mark('HSBC')),
  bank('enpara', 'Enpara', 'Enpara', '#B44EA7', mark('Enpara Bank', 'Enpara')),
  bank('sekerbank', 'Şekerbank', 'Şekerbank', '#007A3D', mark('Şekerbank')),
  bank('fibabanka', 'Fibabanka', 'Fibabanka', '#84BD00', mark('Fibabanka')),
  bank('odeabank', 'Odeabank', 'Odeabank', null, mark('Odeabank')),
  bank('anadolubank', 'Anadolubank', 'Anadolubank', null, mark('Anadolubank')),
  bank('alternatifbank', 'Alternatif Bank', 'Alternatif', '#9E0D49'),
  bank('burgan', 'Burgan Bank / ON', 'Burgan', null),
  bank('icbc', 'ICBC Turkey', 'ICBC', null),
  bank('fups', 'FUPS Bank', 'FUPS', null),
  bank('ziraatdinamik', 'Ziraat Dinamik', 'Dinamik', null, mark('Ziraat Dinamik Banka', 'Dinamik')),
  bank('kuveytturk', 'Kuveyt Türk', 'Kuveyt Türk', '#16A086', mark('Kuveyt Türk')),
  bank('albaraka', 'Albaraka', 'Albaraka', '#E21836', mark('Albaraka Türk', 'Albaraka')),
  bank('turkiyefinans', 'Türkiye Finans', 'T. Finans', '#00436A', mark('Türkiye Finans')),
  bank('ziraatkatilim', 'Ziraat Katılım', 'Z. Katılım', '#EB1C23'),
  bank('vakifkatilim', 'Vakıf Katılım', 'V. Katılım', '#25477B'),
  bank('emlakkatilim', 'Emlak Katılım', 'E. Katılım', '#04519B'),
  bank('tom', 'TOM Bank', 'TOM', null, mark('T.O.M. Katılım Bankası', 'T.O.M.')),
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
  mark: BrandMark;
}

export const cardNetworks: readonly CardNetwork[] = Object.freeze(
  [
    { id: 'visa', name: 'Visa', mark: mark('Visa', 'VISA') },
    { id: 'mastercard', name: 'Mastercard', mark: mark('Mastercard') },
    { id: 'troy', name: 'Troy', mark: mark('TROY') },
    { id: 'amex', name: 'Amex', mark: mark('American Express', 'AMEX') },
  ].map((row) => Object.freeze(row)),
);

/** The card programs that have a logo, under ids of their own. */
export interface CardProgram {
  id: string;
  mark: BrandMark;
}

export const cardPrograms: readonly CardProgram[] = Object.freeze(
  [
    { id: 'adios', mark: mark('adios') },
    { id: 'axess', mark: mark('Axess') },
    { id: 'bankkart', mark: mark('Bankkart') },
    { id: 'bonus', mark: mark('Bonus') },
    { id: 'crystal', mark: mark('Crystal') },
    { id: 'maximum', mark: mark('Maximum') },
    { id: 'miles_smiles', mark: mark('Miles&Smiles (Garanti BBVA)', 'Miles&Smiles') },
    { id: 'on', mark: mark('ON Kredi Kartı', 'ON') },
    { id: 'paraf', mark: mark('Paraf') },
    { id: 'passo', mark: mark('Passo / Passolig Kredi Kartı', 'Passo') },
    { id: 'play', mark: mark('Play') },
    { id: 'qnb_card', mark: mark('QNB Kredi Kartı', 'QNB Kart') },
    { id: 'world', mark: mark('World') },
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

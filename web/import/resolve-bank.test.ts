import { describe, expect, it } from 'vitest';
import { resolveBank } from './resolve-bank';

describe('resolveBank', () => {
  it.each([
    ['İş Bankası', 'isbank'],
    ['iş bankası A.Ş.', 'isbank'],
    ['İş', 'isbank'],
    ['ISBANK', 'isbank'],
    ['Ziraat Katılım', 'ziraatkatilim'],
    ['Ziraat Bankası', 'ziraat'],
    ['ZİRAAT', 'ziraat'],
    ['ing', 'ing'],
    ['ING Bank A.Ş.', 'ing'],
    ['Akbank T.A.Ş.', 'akbank'],
    ['Yapı Kredi Bankası', 'yapikredi'],
    ['Kuveyt', 'kuveytturk'],
  ])('%s gives the catalog row %s', (text, id) => {
    expect(resolveBank(text).id).toBe(id);
  });

  it.each([
    [null, { id: 'diger', name: 'Banka', chip: 'Banka', color: null }],
    ['', { id: 'diger', name: 'Banka', chip: 'Banka', color: null }],
    ['  .  ', { id: 'diger', name: 'Banka', chip: 'Banka', color: null }],
    [' Moda Kooperatifi ', { id: 'modakooperatifi', name: 'Moda Kooperatifi', chip: 'Moda Kooperatifi', color: null }],
  ])('%j outside the catalog gives a bank of its own', (text, bank) => {
    expect(resolveBank(text)).toEqual(bank);
  });
});

import { describe, expect, it } from 'vitest';
import type { UpdaterState } from '../../storage/updater';
import { updateRowState } from './updates-row';

describe('the update row', () => {
  const rows: [UpdaterState, string, string, boolean][] = [
    [{ tur: 'bos' }, 'Yeni sürümler kendiliğinden denetlenir', 'Denetle', false],
    [{ tur: 'bakiliyor' }, 'Denetleniyor…', 'Denetle', true],
    [{ tur: 'guncel', zaman: 0 }, 'Güncel', 'Denetle', false],
    [{ tur: 'var', surum: '0.3.0' }, 'Pelko 0.3.0 hazır', 'Güncelle', false],
    [{ tur: 'iniyor', surum: '0.3.0', yuzde: null }, 'Pelko 0.3.0 indiriliyor…', 'Denetle', true],
    [{ tur: 'iniyor', surum: '0.3.0', yuzde: 0 }, 'Pelko 0.3.0 indiriliyor · %0', 'Denetle', true],
    [{ tur: 'kuruluyor', surum: '0.3.0' }, 'Kuruluyor; uygulama yeniden açılacak…', 'Denetle', true],
    [{ tur: 'hata', mesaj: 'Güncelleme denetlenemedi: imza anahtarı yok' }, 'Güncelleme denetlenemedi: imza anahtarı yok', 'Denetle', false],
    [{ tur: 'hata', surum: '0.3.0', mesaj: 'Güncelleme kurulamadı: bağlantı koptu' }, 'Güncelleme kurulamadı: bağlantı koptu', 'Güncelle', false],
  ];
  it.each(rows)('%o: %s, %s (disabled %s)', (state, metin, dugme, kapali) => {
    expect(updateRowState(state)).toEqual({ metin, dugme, kapali });
  });
});

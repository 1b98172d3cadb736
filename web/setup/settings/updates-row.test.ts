import { describe, expect, it } from 'vitest';
import type { UpdaterState } from '../../storage/updater';
import { updateRowState } from './updates-row';

describe('the update row', () => {
  const rows: [UpdaterState, string, string, boolean][] = [
    [{ kind: 'bos' }, 'Yeni sürümler kendiliğinden denetlenir', 'Denetle', false],
    [{ kind: 'bakiliyor' }, 'Denetleniyor…', 'Denetle', true],
    [{ kind: 'guncel', checkedAt: 0 }, 'Güncel', 'Denetle', false],
    [{ kind: 'var', version: '0.3.0' }, 'Pelko 0.3.0 hazır', 'Güncelle', false],
    [{ kind: 'iniyor', version: '0.3.0', percent: null }, 'Pelko 0.3.0 indiriliyor…', 'Denetle', true],
    [{ kind: 'iniyor', version: '0.3.0', percent: 0 }, 'Pelko 0.3.0 indiriliyor · %0', 'Denetle', true],
    [{ kind: 'kuruluyor', version: '0.3.0' }, 'Kuruluyor; uygulama yeniden açılacak…', 'Denetle', true],
    [{ kind: 'hata', message: 'Güncelleme denetlenemedi: imza anahtarı yok' }, 'Güncelleme denetlenemedi: imza anahtarı yok', 'Denetle', false],
    [{ kind: 'hata', version: '0.3.0', message: 'Güncelleme kurulamadı: bağlantı koptu' }, 'Güncelleme kurulamadı: bağlantı koptu', 'Güncelle', false],
  ];
  it.each(rows)('%o: %s, %s (disabled %s)', (state, metin, dugme, kapali) => {
    expect(updateRowState(state)).toEqual({ metin, dugme, kapali });
  });
});

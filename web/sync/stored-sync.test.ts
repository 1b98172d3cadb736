import { describe, expect, it } from 'vitest';
import { readSyncState, readTokens } from './stored-sync';
import { emptySyncState, type SyncState } from './sync-state';

const entry = { anahtar: 'a'.repeat(43), anahtar_surumu: 2, rol: 'duzenleyici', son_surum: 7 };
const held: SyncState = {
  acik: true,
  kimlik: { acik: 'A', ozel: 'O' },
  birimler: { u1: entry as SyncState['birimler'][string] },
  gonderilen: { 'u1|labels|x': '{"name":"x"}' },
  son_esitleme: '2026-03-15T09:00:00.000Z',
};

describe('readSyncState', () => {
  it.each<[string, unknown]>([
    ['nothing stored', null],
    ['not an object', 'acik'],
    ['no units map', { ...held, birimler: null }],
    ['an identity without its private key', { ...held, kimlik: { acik: 'A' } }],
    ['a unit entry without its key', { ...held, birimler: { u1: { ...entry, anahtar: 7 } } }],
    ['a unit entry with a negative version', { ...held, birimler: { u1: { ...entry, son_surum: -1 } } }],
    ['a sent text that is not a text', { ...held, gonderilen: { k: 1 } }],
    ['a time that is not a text', { ...held, son_esitleme: 5 }],
  ])('reads %s as the empty sync state', (_name, stored) => {
    expect(readSyncState(stored)).toEqual(emptySyncState());
  });

  it('reads a sound sync state as it is, and a role it does not know as a viewer’s', () => {
    expect(readSyncState(structuredClone(held))).toEqual(held);
    const odd = readSyncState({ ...held, birimler: { u1: { ...entry, rol: 'patron' } } });
    expect(odd.birimler.u1!.rol).toBe('goruntuleyici');
  });

  it('keeps the changes this device sent when sound, and drops only those otherwise', () => {
    const wrote = {
      ...held,
      degisikliklerim: { 'u1|labels|x': { alanlar: { name: { once: 'A', sonra: 'B' } }, surum: 9 }, 'u1|labels|y': { alanlar: null, geri_geldi: true } },
    };
    expect(readSyncState(structuredClone(wrote))).toEqual(wrote);
    for (const damaged of [
      ['u1|labels|x'],
      { k: { alanlar: 1 } },
      { k: { alanlar: { name: 'B' } } },
      { k: { alanlar: null, geri_geldi: 'evet' } },
      { k: { alanlar: null, surum: -1 } },
    ]) {
      expect(readSyncState({ ...held, degisikliklerim: damaged })).toEqual(held);
    }
    // The list of an earlier version is read past.
    expect(readSyncState({ ...held, yazdigim: ['u1|labels|x'] })).toEqual(held);
  });
});

describe('the versions of the records in a stored sync state', () => {
  it('are kept when sound; when damaged they are dropped, to be learnt again, and the rest kept', () => {
    const wrote = { ...held, surumler: { 'u1|labels|x': 4, 'u1|labels|silinen': 0 } };
    expect(readSyncState(structuredClone(wrote))).toEqual(wrote);
    for (const damaged of [[4], { k: -1 }, { k: '4' }, { k: 1.5 }, null]) {
      expect(readSyncState({ ...held, surumler: damaged })).toEqual(held);
    }
  });
});

describe('readTokens', () => {
  it('reads sound tokens and nothing else', () => {
    const tokens = { access_token: 'a', refresh_token: 'r', expires_at: 1, kullanici: { id: 'u', eposta: 'e@x.com' } };
    expect(readTokens(structuredClone(tokens))).toEqual(tokens);
    expect(readTokens({ ...tokens, kullanici: null })).toBeNull();
    expect(readTokens({ ...tokens, refresh_token: undefined })).toBeNull();
  });
});

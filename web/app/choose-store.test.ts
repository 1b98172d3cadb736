import { describe, expect, it, vi } from 'vitest';
import type { AppState, Store } from '../state/store';
import { createMemoryStore } from '../storage/memory-store';
import { loadingAhead } from './choose-store';

describe('a store loading ahead', () => {
  it('asks once at once, hands that answer to the first load and loads afresh after', async () => {
    const store = createMemoryStore();
    const load = vi.spyOn(store, 'load');
    const ahead = loadingAhead(store);
    expect(load).toHaveBeenCalledTimes(1);
    const first = await ahead.load();
    expect(load).toHaveBeenCalledTimes(1);
    await ahead.load();
    expect(load).toHaveBeenCalledTimes(2);
    expect(first.portfolio).toBeDefined();
    expect([ahead.kind, ahead.yerel]).toEqual([store.kind, store.yerel]);
  });

  it('gives a failure of the load ahead to the first load', async () => {
    const failing: Store = { ...createMemoryStore(), load: () => Promise.reject(new Error('kasa açılamadı')) };
    const ahead = loadingAhead(failing);
    await expect(ahead.load()).rejects.toThrow('kasa açılamadı');
  });

  it('saves through the store it wraps', async () => {
    const store = createMemoryStore();
    const ahead = loadingAhead(store);
    const state: AppState = await ahead.load();
    await ahead.save(state);
    expect(await store.load()).toEqual(state);
  });
});

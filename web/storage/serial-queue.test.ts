import { describe, expect, it } from 'vitest';
import { createSerialQueue } from './serial-queue';
import { deferred } from '../test-support/test-deferred';


describe('serial queue', () => {
  it('starts each job only after the one before has settled, in order', async () => {
    const enqueue = createSerialQueue();
    const log: string[] = [];
    const first = deferred<string>();
    const a = enqueue(async () => {
      log.push('a start');
      const v = await first.promise;
      log.push('a end');
      return v;
    });
    const b = enqueue(async () => {
      log.push('b start');
      return 'b';
    });
    await Promise.resolve();
    await Promise.resolve();
    expect(log).toEqual(['a start']);
    first.resolve('a');
    expect(await a).toBe('a');
    expect(await b).toBe('b');
    expect(log).toEqual(['a start', 'a end', 'b start']);
  });

  it('hands a failure to its caller only; the next job still runs', async () => {
    const enqueue = createSerialQueue();
    const failing = enqueue(async () => {
      throw new Error('kayıt başarısız');
    });
    const throwingAtOnce = enqueue(() => {
      throw new Error('hemen');
    });
    const next = enqueue(async () => 'sonraki');
    await expect(failing).rejects.toThrow('kayıt başarısız');
    await expect(throwingAtOnce).rejects.toThrow('hemen');
    expect(await next).toBe('sonraki');
  });
});

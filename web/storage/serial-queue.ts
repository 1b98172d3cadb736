// One queue for every vault job that can change what the vault holds: each job
// starts when the one before it has settled, and a failed job never blocks or
// fails the jobs behind it.

export type Enqueue = <T>(job: () => Promise<T>) => Promise<T>;

export function createSerialQueue(): Enqueue {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(job: () => Promise<T>): Promise<T> => {
    const result = tail.then(job);
    tail = result.then(
      () => undefined,
      () => undefined,
    );
    return result;
  };
}

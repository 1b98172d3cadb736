// Many records are encrypted or decrypted at a time. The platform runs each
// operation on a worker of its own; a few dozen in flight keep the workers
// busy, while thousands at once only queue up and cost more in all.

export const CRYPTO_CHUNK = 64;

/** `work` over every item, a chunk at a time; the results in the items' order. */
export async function inChunks<T, R>(items: readonly T[], work: (item: T) => Promise<R>, size = CRYPTO_CHUNK): Promise<R[]> {
  const out: R[] = [];
  for (let i = 0; i < items.length; i += size) out.push(...(await Promise.all(items.slice(i, i + size).map(work))));
  return out;
}

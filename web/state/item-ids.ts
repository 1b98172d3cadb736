// Ids for new items. The vault hands records back in id order, and every
// screen lists items in the order of the portfolio's lists, so an item's id
// decides where it stands after the next start. A random id would put a new
// item anywhere; these ids are UUIDs of the time-ordered form (version 7:
// milliseconds since the epoch first, then a counter, then random bits), so
// id order is the order the items were added in, on this device and across
// devices. The engine's reader places them after items that carry ids of
// another form (see `compareRecordIds`).

const HEX = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0'));

export interface ItemIdSource {
  (): string;
}

/**
 * A source of time-ordered ids. Within one source each id sorts after the
 * one before, also for ids made in the same millisecond or after the clock
 * went back: the 12-bit counter then counts on from the last id's time.
 */
export function itemIdSource(
  now: () => number = Date.now,
  fillRandom: (bytes: Uint8Array) => void = (bytes) => crypto.getRandomValues(bytes),
): ItemIdSource {
  let lastMs = -1;
  let counter = 0;
  return () => {
    let ms = Math.max(0, Math.floor(now()));
    if (ms > lastMs) {
      lastMs = ms;
      counter = 0;
    } else {
      ms = lastMs;
      counter += 1;
      if (counter > 0xfff) {
        lastMs = ms = lastMs + 1;
        counter = 0;
      }
    }
    const bytes = new Uint8Array(16);
    fillRandom(bytes.subarray(8));
    // 48 bits of milliseconds, big-endian; Math keeps them exact below 2^53.
    const high = Math.floor(ms / 2 ** 24);
    const low = ms % 2 ** 24;
    bytes[0] = (high >>> 16) & 0xff;
    bytes[1] = (high >>> 8) & 0xff;
    bytes[2] = high & 0xff;
    bytes[3] = (low >>> 16) & 0xff;
    bytes[4] = (low >>> 8) & 0xff;
    bytes[5] = low & 0xff;
    bytes[6] = 0x70 | (counter >>> 8);
    bytes[7] = counter & 0xff;
    bytes[8] = 0x80 | (bytes[8]! & 0x3f);
    const h = (i: number) => HEX[bytes[i]!]!;
    return (
      h(0) + h(1) + h(2) + h(3) + '-' + h(4) + h(5) + '-' + h(6) + h(7) + '-' + h(8) + h(9) + '-' +
      h(10) + h(11) + h(12) + h(13) + h(14) + h(15)
    );
  };
}

/** The page's one source of ids for new items. */
export const newItemId: ItemIdSource = itemIdSource();

// SHA-1 (FIPS 180-4), synchronous: item ids are computed inside pure engine
// functions, where the asynchronous Web Crypto digest cannot be awaited.
//
// A page load hashes thousands of short names before the first screen is
// drawn, much of it before the JIT has warmed up, so the work per call is kept
// small: the message schedule and the padded tail live in buffers made once,
// words are read with shifts (no DataView), and the 80 rounds run as four
// branch-free loops.

const schedule = new Int32Array(80);
// The last one or two blocks: the message's tail, the 0x80 marker and the length.
const tail = new Uint8Array(128);
const state = new Int32Array(5);

function readBlock(bytes: Uint8Array, offset: number): void {
  const w = schedule;
  for (let i = 0; i < 16; i++, offset += 4) {
    w[i] = (bytes[offset]! << 24) | (bytes[offset + 1]! << 16) | (bytes[offset + 2]! << 8) | bytes[offset + 3]!;
  }
  for (let i = 16; i < 80; i++) {
    const x = w[i - 3]! ^ w[i - 8]! ^ w[i - 14]! ^ w[i - 16]!;
    w[i] = (x << 1) | (x >>> 31);
  }
}

function compress(): void {
  const w = schedule;
  let a = state[0]!;
  let b = state[1]!;
  let c = state[2]!;
  let d = state[3]!;
  let e = state[4]!;
  let i = 0;
  for (; i < 20; i++) {
    const t = (((a << 5) | (a >>> 27)) + ((b & c) | (~b & d)) + e + 0x5a827999 + w[i]!) | 0;
    e = d;
    d = c;
    c = (b << 30) | (b >>> 2);
    b = a;
    a = t;
  }
  for (; i < 40; i++) {
    const t = (((a << 5) | (a >>> 27)) + (b ^ c ^ d) + e + 0x6ed9eba1 + w[i]!) | 0;
    e = d;
    d = c;
    c = (b << 30) | (b >>> 2);
    b = a;
    a = t;
  }
  for (; i < 60; i++) {
    const t = (((a << 5) | (a >>> 27)) + ((b & c) | (b & d) | (c & d)) + e + 0x8f1bbcdc + w[i]!) | 0;
    e = d;
    d = c;
    c = (b << 30) | (b >>> 2);
    b = a;
    a = t;
  }
  for (; i < 80; i++) {
    const t = (((a << 5) | (a >>> 27)) + (b ^ c ^ d) + e + 0xca62c1d6 + w[i]!) | 0;
    e = d;
    d = c;
    c = (b << 30) | (b >>> 2);
    b = a;
    a = t;
  }
  state[0] = (state[0]! + a) | 0;
  state[1] = (state[1]! + b) | 0;
  state[2] = (state[2]! + c) | 0;
  state[3] = (state[3]! + d) | 0;
  state[4] = (state[4]! + e) | 0;
}

/**
 * Hashes the first `length` bytes of `bytes` and returns the digest as five
 * big-endian 32-bit words (signed). The array is reused by the next call:
 * read it before hashing again.
 */
export function sha1Words(bytes: Uint8Array, length: number = bytes.length): Int32Array {
  state[0] = 0x67452301;
  state[1] = 0xefcdab89 | 0;
  state[2] = 0x98badcfe | 0;
  state[3] = 0x10325476;
  state[4] = 0xc3d2e1f0 | 0;
  const whole = length - (length % 64);
  for (let offset = 0; offset < whole; offset += 64) {
    readBlock(bytes, offset);
    compress();
  }
  const rest = length - whole;
  const tailLength = rest < 56 ? 64 : 128;
  tail.fill(0, 0, tailLength);
  for (let i = 0; i < rest; i++) tail[i] = bytes[whole + i]!;
  tail[rest] = 0x80;
  // The length in bits, a 64-bit big-endian number; lengths up to 2^53 bits.
  const high = Math.floor(length / 0x20000000);
  const low = (length << 3) >>> 0;
  tail[tailLength - 8] = high >>> 24;
  tail[tailLength - 7] = high >>> 16;
  tail[tailLength - 6] = high >>> 8;
  tail[tailLength - 5] = high;
  tail[tailLength - 4] = low >>> 24;
  tail[tailLength - 3] = low >>> 16;
  tail[tailLength - 2] = low >>> 8;
  tail[tailLength - 1] = low;
  for (let offset = 0; offset < tailLength; offset += 64) {
    readBlock(tail, offset);
    compress();
  }
  return state;
}

export function sha1(bytes: Uint8Array): Uint8Array {
  const words = sha1Words(bytes);
  const digest = new Uint8Array(20);
  for (let i = 0; i < 5; i++) {
    const h = words[i]!;
    digest[i * 4] = h >>> 24;
    digest[i * 4 + 1] = h >>> 16;
    digest[i * 4 + 2] = h >>> 8;
    digest[i * 4 + 3] = h;
  }
  return digest;
}

// The text of a chosen file. Spreadsheets save CSV as UTF-8 (often with a
// byte-order mark), in the Turkish ANSI code page, or, as "Unicode text", in
// UTF-16 with a byte-order mark; the user never has to say which.

export function decodeImportFile(bytes: Uint8Array | ArrayBuffer): string {
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  // UTF-16 would pass neither reading below: strict UTF-8 refuses it and the
  // code page would put a NUL after every letter.
  if (view[0] === 0xff && view[1] === 0xfe) return new TextDecoder('utf-16le').decode(view);
  if (view[0] === 0xfe && view[1] === 0xff) return new TextDecoder('utf-16be').decode(view);
  try {
    // A leading byte-order mark is dropped by the decoder.
    return new TextDecoder('utf-8', { fatal: true }).decode(view);
  } catch {
    return new TextDecoder('windows-1254').decode(view);
  }
}

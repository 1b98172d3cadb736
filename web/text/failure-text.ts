// The text a screen shows for a failure. Errors the page raises carry Turkish
// messages; the host's own refusals of a call (a command it does not have, an
// argument it cannot read, a call cut short) come as English texts fixed by
// its command channel, and are shown in Turkish instead. Each text starts in
// lower case and ends with a full stop, as it usually follows "…: ".

const HOST_REFUSALS: readonly (readonly [RegExp, string])[] = [
  [/^Command \S+ not found$/, 'bu işlem programın bu sürümünde yok.'],
  [/^Command \S+ not allowed by ACL$/, 'program bu işleme izin vermedi.'],
  [/^invalid args (`[^`]*` )?for command `[^`]*`: /, 'program isteği okuyamadı.'],
  [/^command `[^`]*` ended abnormally$/, 'işlem beklenmedik biçimde yarıda kaldı.'],
  [/^command `[^`]*` refused: the application is closing$/, 'uygulama kapanırken işlem yapılmadı.'],
];

/** The Turkish text of a refusal of the host's command channel, or null for any other text. */
export function hostRefusalText(text: string): string | null {
  return HOST_REFUSALS.find(([pattern]) => pattern.test(text))?.[1] ?? null;
}

// An error's message, else the value as text; a host refusal in Turkish.
export function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  const text = String(failure);
  return hostRefusalText(text) ?? text;
}

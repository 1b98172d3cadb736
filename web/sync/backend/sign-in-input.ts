// What the user types to sign in: the address, and either the code from the
// mail or the whole sign-in link pasted from it.

export function normalEmail(email: string): string {
  return email.trim().toLowerCase();
}

export type VerifyBody =
  | { type: 'signup' | 'email'; token_hash: string }
  | { type: 'email'; email: string; token: string };

function percentDecoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    // A link cut in the middle of an escape: the backend refuses it as a wrong code.
    return text;
  }
}

export function verifyBody(email: string, input: string): VerifyBody {
  const trimmed = input.trim();
  const link = /token=([^&\s]+)/.exec(trimmed);
  if (link) {
    const type = /(?:^|[?&#])type=([A-Za-z_]+)/.exec(trimmed)?.[1];
    return { type: type === 'signup' ? 'signup' : 'email', token_hash: percentDecoded(link[1]!) };
  }
  return { type: 'email', email: normalEmail(email), token: trimmed.replace(/\s+/g, '') };
}

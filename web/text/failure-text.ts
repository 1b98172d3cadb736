// The text a screen shows for a failure: an error's message, else the value as text.
export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

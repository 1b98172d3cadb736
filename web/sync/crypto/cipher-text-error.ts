// The one failure of an encrypted text that is not of the expected form.

export const cipherFormatText = 'Şifreli metin biçimi tanınmadı';

export function cipherFormatError(): Error {
  return new Error(cipherFormatText);
}

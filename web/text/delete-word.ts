// The word the user types to confirm that everything is to be deleted.

export const deleteWord = 'SİL';

/** True for "SİL" or "SIL" once blanks around it are gone and the text is
 *  upper-cased the Turkish way (i → İ, ı → I), so "sil", "Sil" and "sıl" pass. */
export function isDeleteWord(text: string): boolean {
  const word = text.trim().toLocaleUpperCase('tr');
  return word === deleteWord || word === 'SIL';
}

// "Şablonu indir": the template goes into the Documents folder under the first
// free name of "Pelko aktarma şablonu.csv", "… (2).csv" … "… (50).csv"; without
// the host the page offers it as a download. Yields the line the sheet shows.

import { failureText } from '../text/failure-text';
import { VaultError } from '../storage/vault-error';
import { buildTemplateCsv, TEMPLATE_FILE_NAME } from './template';

export const TEMPLATE_NAME_LIMIT = 50;

export interface TemplateTarget {
  /** True inside the desktop window (the vault store). */
  hostPresent: boolean;
  documentsFolder(): Promise<string>;
  joinPath(folder: string, name: string): Promise<string>;
  /** Writes a new file; rejects with "already_exists" when the name is taken. */
  saveFile(path: string, text: string): Promise<void>;
  download(name: string, type: string, text: string): void;
}

export function templateFileName(n: number): string {
  return n === 1 ? TEMPLATE_FILE_NAME : TEMPLATE_FILE_NAME.replace(/\.csv$/, ` (${n}).csv`);
}

async function saveIntoDocuments(target: TemplateTarget, text: string): Promise<string> {
  const folder = await target.documentsFolder();
  for (let n = 1; n <= TEMPLATE_NAME_LIMIT; n += 1) {
    const path = await target.joinPath(folder, templateFileName(n));
    try {
      await target.saveFile(path, text);
      return path;
    } catch (failure) {
      if (!(failure instanceof VaultError && failure.code === 'already_exists')) throw failure;
    }
  }
  throw new Error('Belgeler klasöründe çok fazla şablon var; birkaçını sil.');
}

export async function saveTemplate(target: TemplateTarget): Promise<string> {
  const text = buildTemplateCsv();
  try {
    if (!target.hostPresent) {
      target.download(TEMPLATE_FILE_NAME, 'text/csv;charset=utf-8', text);
      return 'Şablon indirildi.';
    }
    return `Şablon kaydedildi: ${await saveIntoDocuments(target, text)}`;
  } catch (failure) {
    return `Şablon kaydedilemedi: ${failureText(failure)}`;
  }
}

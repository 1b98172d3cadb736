// The backup the settings screen takes on demand: an encrypted copy of the
// vault written into the user's Documents folder under today's name.

import type { IsoDate } from '../../engine';
import { exportBackup } from '../../storage/vault-bridge';
import { failureText } from '../../text/failure-text';

export interface BackupResult {
  ok: boolean;
  /** The line to show: where the backup went, or why it was not taken. */
  metin: string;
}

export const backupFileName = (today: IsoDate): string => `Pelko yedek ${today}.tmb`;

/** Never rejects: a failure of the path service or of the vault comes back as the line to show. */
export async function exportBackupToDocuments(today: IsoDate): Promise<BackupResult> {
  try {
    const paths = await import('../../storage/path-service');
    const path = await paths.joinPath(await paths.documentsFolder(), backupFileName(today));
    await exportBackup(path);
    return { ok: true, metin: 'Yedek alındı: ' + path };
  } catch (failure) {
    return { ok: false, metin: 'Yedek alınamadı: ' + failureText(failure) };
  }
}

// The user's Documents folder and joining a folder with a file name, through
// the host's path commands. Loaded on first use (`import('./path-service')`),
// so a page that never saves a file never fetches it.
//
// A failure of either reaches the caller as an Error with a Turkish message:
// the host's own refusal texts are not for the user.

import { invoke } from './host-invoke';

async function pathText(cmd: string, args: Record<string, unknown>, failure: string): Promise<string> {
  let value: unknown;
  try {
    value = await invoke(cmd, args);
  } catch {
    throw new Error(failure);
  }
  if (typeof value !== 'string' || value === '') throw new Error(failure);
  return value;
}

/** The absolute path of the user's Documents folder; the host creates the folder when it is missing. */
export function documentsFolder(): Promise<string> {
  return pathText('plugin:path|resolve_directory', { directory: 'document' }, 'Belgeler klasörü bulunamadı.');
}

/** The folder and the file name joined with the platform's separator. */
export function joinPath(folder: string, name: string): Promise<string> {
  return pathText('plugin:path|join', { paths: [folder, name] }, 'Dosya yolu oluşturulamadı.');
}

// The user's Documents folder and a file name inside it, asked of the host's
// path service. Loaded on demand: only the file-writing actions need it.
// The host's refusals are English texts meant for developers; the page says
// in its own words which step failed.

import { invoke } from './host-invoke';

async function pathText(cmd: string, args: Record<string, unknown>, failure: string): Promise<string> {
  let reply: unknown;
  try {
    reply = await invoke<unknown>(cmd, args);
  } catch {
    throw new Error(failure);
  }
  if (typeof reply !== 'string' || reply === '') throw new Error(failure);
  return reply;
}

/** The absolute path of `fileName` in the Documents folder. */
export async function documentsPath(fileName: string): Promise<string> {
  const folder = await pathText('plugin:path|resolve_directory', { directory: 'document' }, 'Belgeler klasörü bulunamadı.');
  return pathText('plugin:path|join', { paths: [folder, fileName] }, 'Dosya yolu kurulamadı.');
}

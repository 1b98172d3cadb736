import { beforeEach, describe, expect, it, vi } from 'vitest';
import { VaultError } from '../../storage/vault-error';
import { exportBackupToDocuments } from './backup-to-documents';

type Answer = (args: Record<string, unknown>) => unknown;

// The host as the backup sees it: each command answered by the test's function.
const host = vi.hoisted(() => ({
  calls: [] as { cmd: string; args: Record<string, unknown> }[],
  answers: new Map<string, Answer>(),
}));

vi.mock('../../storage/host-invoke', () => ({
  hasHostChannel: () => true,
  invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
    host.calls.push({ cmd, args });
    const answer = host.answers.get(cmd);
    return answer ? answer(args) : null;
  },
}));

const documents = '/home/ada/Belgeler';
const refuse = (error: unknown) => () => {
  throw error;
};

beforeEach(() => {
  host.calls = [];
  host.answers.clear();
  host.answers.set('plugin:path|resolve_directory', () => documents);
  host.answers.set('plugin:path|join', ({ paths }) => (paths as string[]).join('/'));
});

describe('exportBackupToDocuments', () => {
  it("writes today's backup into the Documents folder and names the full path", async () => {
    const result = await exportBackupToDocuments('2026-11-14');
    expect(result).toEqual({ ok: true, metin: 'Yedek alındı: /home/ada/Belgeler/Pelko yedek 2026-11-14.tmb' });
    expect(host.calls.at(-1)).toEqual({ cmd: 'backup_export', args: { path: '/home/ada/Belgeler/Pelko yedek 2026-11-14.tmb' } });
  });

  const failures: [string, string, Answer, string][] = [
    ['no Documents folder', 'plugin:path|resolve_directory', refuse('unknown path'), 'Belgeler klasörü bulunamadı.'],
    ['a refused join', 'plugin:path|join', refuse('path is not valid UTF-8'), 'Dosya yolu oluşturulamadı.'],
    ['a disk error of the vault', 'backup_export', refuse({ code: 'io', message: 'disk full' }), new VaultError('io').message],
    ['a locked vault', 'backup_export', refuse({ code: 'locked', message: 'locked' }), new VaultError('locked').message],
  ];
  it.each(failures)('%s: "Yedek alınamadı: " and the reason, nothing written after', async (_, cmd, answer, reason) => {
    host.answers.set(cmd, answer);
    const result = await exportBackupToDocuments('2026-11-14');
    expect(result).toEqual({ ok: false, metin: 'Yedek alınamadı: ' + reason });
    const sent = host.calls.map((c) => c.cmd);
    expect(sent.slice(sent.indexOf(cmd) + 1)).toEqual([]);
  });
});

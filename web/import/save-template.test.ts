import { describe, expect, it, vi } from 'vitest';
import { VaultError } from '../storage/vault-error';
import { saveTemplate, templateFileName, type TemplateTarget } from './save-template';
import { buildTemplateCsv } from './template';

const FOLDER = '/home/ayse/Belgeler';

/** A host whose Documents folder holds `taken` names; every save is logged. */
function host(taken: Iterable<string>, fail?: { folder?: unknown; save?: VaultError }) {
  const files = new Set([...taken].map((name) => `${FOLDER}/${name}`));
  const saved: string[] = [];
  const target: TemplateTarget = {
    hostPresent: true,
    documentsFolder: async () => {
      if (fail?.folder) throw fail.folder;
      return FOLDER;
    },
    joinPath: async (folder, name) => `${folder}/${name}`,
    saveFile: async (path, text) => {
      saved.push(path);
      expect(text).toBe(buildTemplateCsv());
      if (fail?.save) throw fail.save;
      if (files.has(path)) throw new VaultError('already_exists');
      files.add(path);
    },
    download: () => {
      throw new Error('no download with the host');
    },
  };
  return { target, saved };
}

const numbered = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => templateFileName(from + i));

describe('saveTemplate', () => {
  it.each([
    ['an empty folder', [], 'Pelko aktarma şablonu.csv', 1],
    ['the name taken', numbered(1, 1), 'Pelko aktarma şablonu (2).csv', 2],
    ['names up to (49) taken', numbered(1, 49), 'Pelko aktarma şablonu (50).csv', 50],
  ])('with %s writes the first free name', async (_, taken, name, attempts) => {
    const { target, saved } = host(taken);
    expect(await saveTemplate(target)).toBe(`Şablon kaydedildi: ${FOLDER}/${name}`);
    expect(saved).toHaveLength(attempts);
  });

  it.each([
    ['all 50 names taken', host(numbered(1, 50)), 'Belgeler klasöründe çok fazla şablon var; birkaçını sil.', 50],
    ['a failed write', host([], { save: new VaultError('io') }), 'Dosya okunamadı ya da yazılamadı.', 1],
    ['a refused path', host([], { save: new VaultError('path_not_allowed') }), new VaultError('path_not_allowed').message, 1],
    ['no Documents folder', host([], { folder: new Error('Belgeler klasörü bulunamadı.') }), 'Belgeler klasörü bulunamadı.', 0],
  ])('reports %s and stops', async (_, { target, saved }, message, attempts) => {
    expect(await saveTemplate(target)).toBe(`Şablon kaydedilemedi: ${message}`);
    expect(saved).toHaveLength(attempts);
  });

  it('offers a download without the host', async () => {
    const download = vi.fn();
    const target: TemplateTarget = { ...host([]).target, hostPresent: false, download };
    expect(await saveTemplate(target)).toBe('Şablon indirildi.');
    expect(download).toHaveBeenCalledWith('Pelko aktarma şablonu.csv', 'text/csv;charset=utf-8', buildTemplateCsv());
  });
});

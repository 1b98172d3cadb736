// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { localKeys } from '../storage/local-keys';
import type { OpeningAnswer } from '../storage/vault-opening';
import { SyncProvided } from '../test-support/sync-provided';
import { renderInApp } from '../test-support/render-in-app';
import { syncOff } from '../test-support/sync-off';
import { AppShell, LAZY_PARTS } from './app-shell';
import { endStartPicture, pageRoot, pictureFor, programName, showStartPicture, startPicture, startPictureKey, type StartPicture } from './start-picture';

await Promise.all(LAZY_PARTS.map((part) => part.load()));

const NOW = new Date('2026-05-20T10:00:00+03:00');

afterEach(() => {
  document.body.innerHTML = '';
  localStorage.clear();
});

// The window of a new page drawn over the demo store, once Today is drawn
// whole: the page's modules loaded afresh, as a start loads them.
async function windowPicture(): Promise<StartPicture> {
  vi.resetModules();
  const { h } = await import('preact');
  const fresh = {
    render: await import('../test-support/render-in-app'),
    shell: await import('./app-shell'),
    sync: await import('../test-support/sync-provided'),
    picture: await import('./start-picture'),
  };
  await Promise.all(fresh.shell.LAZY_PARTS.map((part) => part.load()));
  const rendered = await fresh.render.renderInApp(h(fresh.sync.SyncProvided, { value: syncOff }, h(fresh.shell.AppShell, null)));
  await vi.waitFor(() => expect(rendered.root.querySelector('main .row-bottom')).not.toBeNull());
  const picture = fresh.picture.startPicture(rendered.root.querySelector('.window')!)('surum');
  rendered.unmount();
  return picture;
}

function answer(picture: unknown, version = 'v1', local: OpeningAnswer['local'] = []): OpeningAnswer {
  return { version, local: [...local, { entity: 'yerel', id: startPictureKey, data: { v: picture } as never }] };
}

describe('the start picture', () => {
  it('is the window a new page draws from the same records on the same day', async () => {
    const first = await windowPicture();
    expect(JSON.stringify(first.ekran)).toContain('Bugün');
    expect(await windowPicture()).toEqual(first);
  });

  it('leaves out the layers and the screens kept hidden', async () => {
    const rendered = await renderInApp(
      <SyncProvided value={syncOff}>
        <AppShell />
      </SyncProvided>,
    );
    await vi.waitFor(() => expect(rendered.root.querySelectorAll('main > .ekran')).toHaveLength(6), { timeout: 10_000 });
    const window = rendered.root.querySelector('.window')!;
    window.append(Object.assign(document.createElement('div'), { className: 'katman' }));
    const text = JSON.stringify(startPicture(window)('surum').ekran);
    rendered.unmount();
    expect(text).toContain('"aside"');
    expect(text).not.toContain('katman');
    expect(text.match(/"ekran"/g)).toHaveLength(1);
  });

  describe('is drawn only for what it was kept for', () => {
    const kept = (): StartPicture => ({
      surum: 'v1',
      gun: '2026-05-20',
      program: programName,
      tercihler: JSON.stringify(['koyu', false, { adim: 0, bitti: false }, null, null]),
      ekran: ['div', ['class', 'window'], 'Bugün'],
    });

    it('draws one kept for these records, this day, this build and these preferences', () => {
      expect(pictureFor(answer(kept()), NOW)).toEqual(kept());
    });

    it.each<[string, () => OpeningAnswer]>([
      ['no picture', () => ({ version: 'v1', local: [] })],
      ['other records', () => answer(kept(), 'v2')],
      ['another day', () => answer({ ...kept(), gun: '2026-05-19' })],
      ['another build', () => answer({ ...kept(), program: '0.2.2+abc' })],
      ['other preferences', () => answer({ ...kept(), tercihler: '["acik"]' })],
      ['a value that is no picture', () => answer({ ...kept(), ekran: 'metin' })],
      ['sync on', () => answer(kept(), 'v1', [{ entity: 'yerel', id: 'esitleme.durum', data: { v: { acik: true } } as never }])],
    ])('draws none for %s', (_name, made) => {
      expect(pictureFor(made(), NOW)).toBeNull();
    });

    it('draws none once a preference the window shows changed', () => {
      localStorage.setItem(localKeys.kenarDar, '1');
      expect(pictureFor(answer(kept()), NOW)).toBeNull();
    });
  });

  it('stands in the page root’s place, unreachable, until the page takes it back', () => {
    const root = Object.assign(document.createElement('div'), { id: 'root' });
    document.body.append(root);
    const picture: StartPicture = {
      surum: 'v1',
      gun: '2026-05-20',
      program: programName,
      tercihler: JSON.stringify(['koyu', false, { adim: 0, bitti: false }, null, null]),
      ekran: ['div', ['class', 'window'], ['button', [], 'Bugün']],
    };
    vi.useFakeTimers({ now: NOW, toFake: ['Date'] });
    try {
      expect(showStartPicture(answer(picture))).toBe(true);
    } finally {
      vi.useRealTimers();
    }
    const holder = document.body.firstElementChild as HTMLElement;
    expect([holder.inert, holder.getAttribute('aria-hidden'), holder.textContent]).toEqual([true, 'true', 'Bugün']);
    // The page is built meanwhile in its root, out of the document.
    expect([root.isConnected, pageRoot()]).toEqual([false, root]);
    endStartPicture();
    expect([...document.body.children]).toEqual([root]);
    expect(pageRoot()).toBe(root);
  });
});

// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBackendClient } from './backend/backend-client';
import { backendConfig } from './backend/backend-config';

const host = vi.hoisted(() => ({ present: true, version: '1.2.3' as string | null, asked: [] as string[] }));

vi.mock('../storage/host-invoke', () => ({
  hasHostChannel: () => host.present,
  invoke: async (cmd: string) => {
    host.asked.push(cmd);
    return cmd === 'plugin:app|version' ? host.version : null;
  },
}));

type Reports = typeof import('./error-reports');
let reports: Reports;
const fetchSpy = vi.fn<typeof fetch>();

const REPORTS_URL = `${backendConfig.url}/rest/v1/hata_raporlari`;
const sent = () =>
  fetchSpy.mock.calls
    .filter(([url]) => url === REPORTS_URL)
    .map(([, init]) => ({ headers: init!.headers as Record<string, string>, row: JSON.parse(init!.body as string) }));
// A report leaves once the host has told the version: after the host's
// commands are loaded and its answer is in.
const settled = async () => {
  await vi.dynamicImportSettled();
  await new Promise((resolve) => setTimeout(resolve, 0));
};

// Each test is a fresh page load: the limit and the sent kinds start anew.
beforeEach(async () => {
  vi.resetModules();
  host.present = true;
  host.version = '1.2.3';
  host.asked = [];
  localStorage.clear();
  fetchSpy.mockReset();
  fetchSpy.mockResolvedValue(new Response(null, { status: 201 }));
  vi.stubGlobal('fetch', fetchSpy);
  reports = await import('./error-reports');
});

// The page's window outlives each fresh module; its listeners go with the test.
const listening = vi.spyOn(window, 'addEventListener');
afterEach(() => {
  for (const [type, listener] of listening.mock.calls) window.removeEventListener(type, listener);
  listening.mockClear();
  vi.unstubAllGlobals();
});

describe('sending reports', () => {
  it('sends the masked row under the publishable key, with the version', async () => {
    reports.reportError(new TypeError('ali@example.com için 12.450,30 TL'), 'ekran');
    await settled();
    expect(sent()).toEqual([
      {
        headers: {
          apikey: backendConfig.anahtar,
          Authorization: `Bearer ${backendConfig.anahtar}`,
          'Content-Type': 'application/json',
          Prefer: 'return=minimal',
        },
        row: expect.objectContaining({ platform: 'linux', surum: '1.2.3', tur: 'TypeError', mesaj: '<e-posta> için # TL', yer: 'ekran' }),
      },
    ]);
  });

  it('marks the version unknown when the host cannot tell it', async () => {
    host.version = null;
    reports.reportError(new Error('x'), 'ekran');
    await settled();
    expect(sent().map(({ row }) => row.surum)).toEqual(['?']);
  });

  it('sends ten distinct reports a page load, and a repeated one once', async () => {
    const others = [...'abcdefghij'].map((n) => `hata ${n}`);
    reports.reportError(new Error('aynı'), 'ekran');
    reports.reportError(new Error('aynı'), 'global');
    for (const message of others) reports.reportError(new Error(message), 'ekran');
    await settled();
    expect(sent().map((s) => s.row.mesaj)).toEqual(['aynı', ...others.slice(0, 9)]);
  });

  it('sends nothing while the switch is off, and again once it is on', async () => {
    reports.setErrorReports(false);
    expect(localStorage.getItem('tesmaron.hataRaporu')).toBe('0');
    expect(reports.errorReportsEnabled()).toBe(false);
    reports.reportError(new Error('kapalıyken'), 'ekran');
    await settled();
    expect(sent()).toEqual([]);
    reports.setErrorReports(true);
    reports.reportError(new Error('açıkken'), 'ekran');
    await settled();
    expect(sent().map((s) => s.row.mesaj)).toEqual(['açıkken']);
  });

  it.each([
    [null, true],
    ['1', true],
    ['evet', true],
    ['0', false],
  ])('a stored switch of %j reads as %s at boot', async (stored, on) => {
    if (stored !== null) localStorage.setItem('tesmaron.hataRaporu', stored);
    reports.installErrorReporting();
    reports.reportError(new Error('x'), 'ekran');
    await settled();
    expect(sent()).toHaveLength(on ? 1 : 0);
  });

  it('sends nothing in a plain browser', async () => {
    host.present = false;
    reports.reportError(new Error('x'), 'ekran');
    await settled();
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('never sends the tokens of a signed-in user', async () => {
    const tokens = {
      access_token: 'kullanici-erisim-anahtari',
      refresh_token: 'kullanici-yenileme-anahtari',
      expires_at: Math.floor(Date.now() / 1000) + 3600,
      kullanici: { id: 'u1', eposta: 'ali@example.com' },
    };
    const client = createBackendClient(tokens, () => {}, { fetch: fetchSpy });
    fetchSpy.mockResolvedValueOnce(new Response('[]', { status: 200 }));
    await client.rest('kayitlar?select=id');
    reports.reportError(new Error('x'), 'söz');
    await settled();
    const [report] = sent();
    expect(report!.headers.Authorization).toBe(`Bearer ${backendConfig.anahtar}`);
    expect(JSON.stringify(report)).not.toMatch(/kullanici-(erisim|yenileme)-anahtari/);
  });

  it('survives a backend that cannot be reached', async () => {
    fetchSpy.mockRejectedValue(new TypeError('Failed to fetch'));
    reports.reportError(new Error('x'), 'ekran');
    await settled();
    expect(sent()).toHaveLength(1);
  });
});

describe('installErrorReporting', () => {
  it('reports uncaught errors as "global" and unawaited failures as "söz", with the version', async () => {
    reports.installErrorReporting();
    window.dispatchEvent(new ErrorEvent('error', { error: new Error('çizilemedi'), message: 'Uncaught Error: çizilemedi' }));
    window.dispatchEvent(new ErrorEvent('error', { message: 'Script error.' }));
    const rejection = new Event('unhandledrejection') as Event & { reason: unknown };
    rejection.reason = 'kayıt yazılamadı';
    window.dispatchEvent(rejection);
    await settled();
    expect(sent().map(({ row }) => [row.surum, row.tur, row.mesaj, row.yer])).toEqual([
      ['1.2.3', 'Error', 'çizilemedi', 'global'],
      ['1.2.3', 'Error', 'Script error.', 'global'],
      ['1.2.3', 'Error', 'kayıt yazılamadı', 'söz'],
    ]);
  });

  it('leaves out the browser\'s notice of a resize observer that changed the layout it observed', async () => {
    reports.installErrorReporting();
    for (const message of ['ResizeObserver loop completed with undelivered notifications.', 'ResizeObserver loop limit exceeded']) {
      window.dispatchEvent(new ErrorEvent('error', { message }));
    }
    // A real failure that happens to name the observer still goes out.
    window.dispatchEvent(new ErrorEvent('error', { error: new Error('ResizeObserver loop limit exceeded'), message: 'ResizeObserver loop limit exceeded' }));
    await settled();
    expect(sent().map(({ row }) => [row.tur, row.mesaj])).toEqual([['Error', 'ResizeObserver loop limit exceeded']]);
  });

  it('asks the host nothing while the page starts', async () => {
    reports.installErrorReporting();
    await settled();
    expect(host.asked).toEqual([]);
  });

  it('listens to nothing in a plain browser', async () => {
    host.present = false;
    reports.installErrorReporting();
    window.dispatchEvent(new ErrorEvent('error', { error: new Error('x') }));
    await settled();
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});

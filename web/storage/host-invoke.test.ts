// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';

// The window's script message handler answers with the envelope's JSON text.
function windowAnswering(envelope: unknown) {
  const postMessage = vi.fn(async () => JSON.stringify(envelope));
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { pelko: { postMessage } } };
  return postMessage;
}

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
  vi.resetModules();
});

describe('invoke in the window', () => {
  it.each([
    { envelope: { ok: true, value: [{ entity: 'card', id: 'a' }] }, settles: 'resolves', with: [{ entity: 'card', id: 'a' }] },
    { envelope: { ok: true }, settles: 'resolves', with: null },
    { envelope: { ok: false, error: { code: 'locked', message: 'Kasa kilitli' } }, settles: 'rejects', with: { code: 'locked', message: 'Kasa kilitli' } },
    { envelope: 'not an envelope', settles: 'rejects', with: 'Geçersiz yanıt' },
  ] as const)('$settles with what the envelope text carries: $envelope', async ({ envelope, settles, with: expected }) => {
    const postMessage = windowAnswering(envelope);
    const { invoke } = await import('./host-invoke');
    const call = invoke('records_list', { n: 1 });
    await (settles === 'resolves' ? expect(call).resolves.toEqual(expected) : expect(call).rejects.toEqual(expected));
    expect(postMessage).toHaveBeenCalledWith({ cmd: 'records_list', args: { n: 1 } });
  });
});

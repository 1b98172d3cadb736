// The page's one binding to the native host's command channel.
//
// In the desktop window the host registers the script message handler "pelko";
// a post of {cmd, args} resolves with the JSON text of the envelope
// {ok: true, value} or {ok: false, error}. Under the loopback test host the
// page is served over http://127.0.0.1 with "?token=<hex>" in its address, and
// the same envelope comes back from POST /ipc. Both transports carry the same commands and
// replies; the caller sees the value or a rejection with the error payload
// (a {code, message} object for vault errors, a text for framework refusals).

export interface HostEnvelope {
  ok: boolean;
  value?: unknown;
  error?: unknown;
}

type PostMessage = (message: { cmd: string; args: Record<string, unknown> }) => Promise<unknown>;

interface WebkitWindow {
  webkit?: { messageHandlers?: { pelko?: { postMessage: PostMessage } } };
}

const TOKEN_KEY = 'tesmaron.test-host-token';

function windowHandler(): PostMessage | null {
  if (typeof window === 'undefined') return null;
  const handler = (window as unknown as WebkitWindow).webkit?.messageHandlers?.pelko;
  // The window answers with the envelope's JSON text.
  return handler ? async (m) => JSON.parse((await handler.postMessage(m)) as string) : null;
}

// The test host's token: taken from the address at first load and kept for
// reloads of the same tab.
function testHostToken(): string | null {
  if (typeof window === 'undefined' || typeof location === 'undefined') return null;
  const fromUrl = new URLSearchParams(location.search).get('token');
  try {
    if (fromUrl) sessionStorage.setItem(TOKEN_KEY, fromUrl);
    return fromUrl ?? sessionStorage.getItem(TOKEN_KEY);
  } catch {
    return fromUrl;
  }
}

function testHostPost(token: string): PostMessage {
  return async (message) => {
    const response = await fetch('/ipc', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Pelko-Token': token },
      body: JSON.stringify(message),
    });
    return response.json();
  };
}

let transport: PostMessage | null | undefined;

function currentTransport(): PostMessage | null {
  if (transport === undefined) {
    // The window's page never reads the test host's token: its first use of
    // session storage would set that storage up on the way to the vault.
    transport = windowHandler();
    if (transport === null) {
      const token = testHostToken();
      transport = token ? testHostPost(token) : null;
    }
  }
  return transport;
}

// True when a native host answers commands (the vault store can be used).
export function hasHostChannel(): boolean {
  return currentTransport() !== null;
}

function isEnvelope(v: unknown): v is HostEnvelope {
  return typeof v === 'object' && v !== null && typeof (v as HostEnvelope).ok === 'boolean';
}

// Calls a host command by name; resolves with its value or rejects with the
// error payload. A reply that is not an envelope counts as a failure.
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const post = currentTransport();
  if (!post) throw 'Komut kanalı yok';
  const reply = await post({ cmd, args });
  if (!isEnvelope(reply)) throw 'Geçersiz yanıt';
  if (reply.ok) return (reply.value ?? null) as T;
  throw reply.error ?? 'Bilinmeyen hata';
}

// Types of the phone test peer, for the TypeScript tests that drive it.

export interface PeerIdentity {
  acik: string;
  ozel: string;
}

export interface PeerCode {
  id: string;
  sir: string;
}

export interface PhoneSession {
  userId: string;
  readRow(id: string): Promise<{ id: string; paket: string | null } | null>;
  /** The rows a GET of `/rest/v1/<pathAndQuery>` answers. */
  read(pathAndQuery: string): Promise<Record<string, unknown>[]>;
  /** Records sealed with the unit's key and sent, as the phone app sends them. */
  sendRecords(unit: string, unitKey: string, keyVersion: number, records: { entity: string; id: string; data: unknown }[]): Promise<void>;
  takeIdentity(qrText: string): Promise<PeerIdentity>;
  giveIdentity(qrText: string, kimlik: PeerIdentity): Promise<void>;
}

export interface PeerConnection {
  url: string;
  anahtar: string;
  fetch?: typeof fetch;
}

export function readPairingQr(text: string): PeerCode;
export function sealForPairing(kimlik: PeerIdentity, code: PeerCode, userId: string): string;
export function sealRecord(unitKey: string, unit: string, entity: string, id: string, data: unknown): string;
export function openPairing(paket: string, code: PeerCode, userId: string): PeerIdentity;
export function phoneSession(options: PeerConnection & { accessToken: string; userId: string }): PhoneSession;
export function signInByMailDrop(options: PeerConnection & { eposta: string; mailDrop: string; waitMs?: number }): Promise<PhoneSession>;

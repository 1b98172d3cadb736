// Types of the backend harness, for the TypeScript tests that start it.

export interface TestBackend {
  /** The server's own address. */
  url: string;
  /** The page's publishable key, which the server accepts. */
  anahtar: string;
  /** The folder the server writes its mail into. */
  mailDrop: string;
  /** The code of the sign-in mail that `ask()` makes the service send to `eposta`. */
  signInCode(eposta: string, ask: () => Promise<unknown>, waitMs?: number): Promise<string>;
  /** Rows as arrays of texts, null for SQL NULL. */
  sql(text: string): Promise<(string | null)[][]>;
  stop(): Promise<void>;
}

export const serverProgram: string;
export function backendMissing(): string | null;
export function startBackend(): Promise<TestBackend>;
export function clusterConninfo(): Promise<string>;
export function stopOwnCluster(): Promise<void>;

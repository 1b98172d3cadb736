// For tests: a local storage that refuses every read and write, as a full or
// disabled one does.

import { vi } from 'vitest';

export function stubFailingStorage(): void {
  const refuse = () => {
    throw new DOMException('storage unavailable', 'SecurityError');
  };
  vi.stubGlobal('localStorage', { getItem: refuse, setItem: refuse, removeItem: refuse, clear: refuse, key: refuse, length: 0 });
}

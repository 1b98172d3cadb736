// Reading a context that only a provider above the component gives: a hook
// used outside it says so by name instead of handing out null.

import { useContext } from 'preact/hooks';
import type { Context } from 'preact';

export function useProvided<T>(context: Context<T | null>, hook: string, provider: string): T {
  const value = useContext(context);
  if (!value) throw new Error(`${hook} ${provider} dışında`);
  return value;
}

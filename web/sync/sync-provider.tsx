// The provider of sign-in, sync and sharing: binds one sync controller
// (sync-controller.ts) to the page. It hands the controller the application
// state as last rendered, tells it of every raw state, and draws the
// controller's state, the user's rights and the account actions as the
// context the screens read.

import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useApp } from '../storage/app-context';
import { SyncController, type ClientFactory } from './sync-controller';
import { EsitlemeContext, type SyncContextValue } from './sync-context';
import type { NewId } from './uuid-owners';

// The screens reach the context through this module as well.
export { EsitlemeContext, useEsitleme } from './sync-context';

export interface EsitlemeSaglayiciProps {
  children?: ComponentChildren;
  /** The backend client's maker; the real client unless given. */
  createClient?: ClientFactory;
  /** Fresh UUIDs for profiles; random ones unless given. */
  newId?: NewId;
}

export function EsitlemeSaglayici({ children, createClient, newId }: EsitlemeSaglayiciProps) {
  const app = useApp();
  const appRef = useRef(app);
  appRef.current = app;

  // Built once: it reads the application through the ref.
  const [controller] = useState(() => new SyncController({ app: () => appRef.current, createClient, newId }));
  const [state, setState] = useState(() => controller.getState());

  // A layout effect: the controller holds back the trash purge of this load,
  // which the application runs from an ordinary effect.
  useLayoutEffect(() => {
    const unsubscribe = controller.subscribe(() => setState(controller.getState()));
    controller.start();
    return () => {
      unsubscribe();
      controller.end();
    };
  }, [controller]);

  useEffect(() => controller.noteState(app.ham), [app.ham, controller]);

  const rights = controller.rights(app.ham.portfolio);
  const value = useMemo<SyncContextValue>(() => ({ ...state, ...rights, ...controller.actions }), [state, rights, controller]);

  return <EsitlemeContext.Provider value={value}>{children}</EsitlemeContext.Provider>;
}

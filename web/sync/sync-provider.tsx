// The provider of sign-in, sync and sharing: binds one sync controller
// (sync-controller.ts) to the page. It hands the controller the application
// state as last rendered, tells it of every raw state, and draws the
// controller's state, the user's rights and the account actions as the three
// contexts the screens read.

import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useAppActions, useAppState } from '../state/app-context';
import { SyncController, type ClientFactory, type SyncApp } from './sync-controller';
import { SyncActionsContext, SyncRightsContext, SyncStateContext } from './sync-context';
import type { NewId } from './uuid-owners';

// The screens reach the contexts through this module as well.
export { useSyncActions, useSyncRights, useSyncState } from './sync-context';

export interface EsitlemeSaglayiciProps {
  children?: ComponentChildren;
  /** The backend client's maker; the real client unless given. */
  createClient?: ClientFactory;
  /** Fresh UUIDs for profiles; random ones unless given. */
  newId?: NewId;
}

export function EsitlemeSaglayici({ children, createClient, newId }: EsitlemeSaglayiciProps) {
  const { ham, ctx } = useAppState();
  const actions = useAppActions();
  const appRef = useRef<SyncApp>({ ...actions, ctx });
  appRef.current = { ...actions, ctx };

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

  useEffect(() => controller.noteState(ham), [ham, controller]);

  // The same object while neither the portfolio nor a role changes.
  const rights = controller.rights(ham.portfolio);

  return (
    <SyncActionsContext.Provider value={controller.actions}>
      <SyncRightsContext.Provider value={rights}>
        <SyncStateContext.Provider value={state}>{children}</SyncStateContext.Provider>
      </SyncRightsContext.Provider>
    </SyncActionsContext.Provider>
  );
}

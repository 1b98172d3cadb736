// The host of the detail drawer among the window's layers. Keyed by the item
// id, so opening another item starts with every form and confirmation closed.
//
// A page's first opening of a drawer paid for much that the browser and the
// script do only once: the style of the drawer's parts, its font sizes set
// up, the tile pattern's image read, the drawer's code run for the first time
// and the figures of the portfolio with its archived items (what a drawer
// reads) worked out. So at an idle moment after the layer is loaded, the
// drawer of the first item is drawn once, unseen, laid out and taken away
// again in the same task: no frame ever shows it, and the first opening finds
// all of that done.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { Portfolio } from '../../engine';
import { useAppNavigation, useAppState } from '../../state/app-context';
import { DrawnUnseen } from '../../ui/modal';
import { whenIdle } from '../../ui/when-idle';
import { DetailDrawer } from './detail-drawer';

/** The item whose drawer is drawn unseen: a card's holds the most parts. */
function firstItemOf(portfolio: Portfolio): string | null {
  return portfolio.cards?.[0]?.account.source_id ?? portfolio.obligations?.[0]?.id ?? portfolio.loans?.[0]?.id ?? null;
}

function DrawerDrawnUnseen({ refId, onLaidOut }: { refId: string; onLaidOut: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    // Reading a box brings the style and layout of the whole page up to date.
    box.current?.getBoundingClientRect();
    onLaidOut();
  }, []);
  return (
    <div ref={box} class="cizim-gorunmez" aria-hidden="true" inert>
      <DrawnUnseen.Provider value={true}>
        <DetailDrawer refId={refId} />
      </DrawnUnseen.Provider>
    </div>
  );
}

export function DetailLayer() {
  const navigation = useAppNavigation();
  const { data } = useAppState();
  const [unseen, setUnseen] = useState<string | null>(null);
  const latest = useRef({ open: navigation.katman !== null, portfolio: data.portfolio });
  latest.current = { open: navigation.katman !== null, portfolio: data.portfolio };

  useEffect(() => {
    let stopped = false;
    whenIdle(() => {
      // Nothing is drawn over a layer that is open by then.
      if (stopped || latest.current.open) return;
      setUnseen(firstItemOf(latest.current.portfolio));
    });
    return () => {
      stopped = true;
    };
  }, []);

  const { katman } = navigation;
  if (katman?.type === 'detail') return <DetailDrawer key={katman.ref} refId={katman.ref} />;
  // Taken away in the update it asks for, before the task ends.
  return unseen === null ? null : <DrawerDrawnUnseen refId={unseen} onLaidOut={() => setUnseen(null)} />;
}

// A part of the page that is not in the first script: a screen or a layer,
// fetched as a chunk of its own the first time it is drawn (or ahead of that,
// see preload-parts.ts). Once loaded it draws at once, with no loading state.
// While the chunk is on its way the part shows an empty busy area; a chunk
// that fails to arrive shows why and offers to try again.

import type { ComponentType } from 'preact';
import { useLayoutEffect, useState } from 'preact/hooks';
import { useAppNavigation } from '../state/app-context';
import { Modal } from '../ui/modal';
import { DATA_SAFE_TEXT, RetryButtons } from './failure-actions';

export interface LazyPart<P> {
  /** The component, once its chunk has been loaded. */
  loaded(): ComponentType<P> | null;
  /** Loads the chunk: once while it loads or after it has loaded, afresh after a failure. */
  load(): Promise<ComponentType<P>>;
  /** Calls `run` once the chunk has been loaded, whoever asked for it; the returned function calls that off. */
  whenLoaded(run: () => void): () => void;
}

export function lazyPart<P>(fetchChunk: () => Promise<ComponentType<P>>): LazyPart<P> {
  let component: ComponentType<P> | null = null;
  let pending: Promise<ComponentType<P>> | null = null;
  const waiting = new Set<() => void>();
  return {
    loaded: () => component,
    load() {
      pending ??= fetchChunk().then(
        (loaded) => {
          component = loaded;
          for (const run of [...waiting]) run();
          waiting.clear();
          return loaded;
        },
        (failure: unknown) => {
          pending = null;
          throw failure;
        },
      );
      return pending;
    },
    whenLoaded(run) {
      waiting.add(run);
      return () => waiting.delete(run);
    },
  };
}

type Progress = 'loading' | 'failed';

/** Where the part is drawn: in the main area, or over the window as a layer. */
export type PartPlace = 'screen' | 'layer';

const FAILED_TITLE = 'Bu bölüm yüklenemedi';

function FailedLayer({ onRetry }: { onRetry: () => void }) {
  const { close } = useAppNavigation();
  return (
    <Modal title={FAILED_TITLE} onClose={close} footer={<RetryButtons onRetry={onRetry} />}>
      <p>{DATA_SAFE_TEXT}</p>
    </Modal>
  );
}

/** Draws `part` with `props`, loading its chunk first when needed. */
export function LazyView<P extends object>({ part, props, place }: { part: LazyPart<P>; props: P; place: PartPlace }) {
  const [progress, setProgress] = useState<Progress>('loading');
  const [, setLoaded] = useState<ComponentType<P> | null>(null);
  const Loaded = part.loaded();

  // Asked for before the busy area is painted: a chunk on its way, or one
  // fetched but not yet evaluated, then takes no frame more than it must.
  useLayoutEffect(() => {
    if (Loaded || progress !== 'loading') return;
    let current = true;
    part.load().then(
      (component) => current && setLoaded(() => component),
      () => current && setProgress('failed'),
    );
    return () => {
      current = false;
    };
  }, [part, Loaded, progress]);

  if (Loaded) return <Loaded {...props} />;
  const retry = () => setProgress('loading');
  if (progress === 'loading') return <div class={`parca-yukleniyor ${place}`} aria-busy="true" />;
  if (place === 'layer') return <FailedLayer onRetry={retry} />;
  return (
    <div class="hata-siniri" role="alert">
      <h2>{FAILED_TITLE}</h2>
      <p>{DATA_SAFE_TEXT}</p>
      <RetryButtons onRetry={retry} />
    </div>
  );
}

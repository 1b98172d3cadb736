// For benchmarks run by Node outside Vitest: a happy-dom document to draw
// components into. Preact reaches for the global document while it renders,
// so the window's document is the global one until `close`.

import { Window } from 'happy-dom';
import { h, render, type ComponentType } from 'preact';

export interface DomRenderer {
  /** Draws the component alone into the document; yields its first element. */
  draw<P>(component: ComponentType<P>, props: P): Element | null;
  /** Unmounts what was drawn. */
  clear(): void;
  close(): void;
}

export function domRenderer(): DomRenderer {
  const window = new Window();
  const global = globalThis as Record<string, unknown>;
  const saved = { window: global.window, document: global.document };
  global.window = window;
  global.document = window.document;
  const root = window.document.createElement('div') as unknown as HTMLElement;
  window.document.body.append(root as never);
  return {
    draw(component, props) {
      render(h(component as ComponentType<object>, props as object), root);
      return root.firstElementChild;
    },
    clear: () => render(null, root),
    close() {
      render(null, root);
      Object.assign(global, saved);
      void window.happyDOM.close();
    },
  };
}

// @vitest-environment happy-dom
import { afterEach, expect, it, vi } from 'vitest';
import { RIGHTS, drawerState, recordingStore } from '../../test-support/drawer-harness';
import { renderInApp, type RenderedApp } from '../../test-support/render-in-app';
import { SyncProvided } from '../../test-support/sync-provided';
import { syncOff } from '../../test-support/sync-off';
import { DetailLayer } from './detail-layer';

let view: RenderedApp;
afterEach(() => view.unmount());

it('draws the first card’s drawer unseen at an idle moment and takes it away in the same task, moving no focus and making nothing inert', async () => {
  const before = document.createElement('button');
  document.body.append(before);
  // Focused last, then left: a modal that closes gives the focus back to where it was.
  before.focus();
  before.blur();
  // What the page held when the drawer was laid out (its box read), and
  // whether it was still there in the next task.
  const seen: { title: string | null; hidden: boolean; inert: string[]; focus: Element | null; leftInTheNextTask?: boolean }[] = [];
  const read = Element.prototype.getBoundingClientRect;
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const drawer = this.querySelector('section.modal.drawer');
    if (drawer) {
      const entry: (typeof seen)[number] = {
        title: drawer.getAttribute('aria-label'),
        hidden: this.getAttribute('aria-hidden') === 'true' && this.hasAttribute('inert'),
        inert: [...document.querySelectorAll('[inert]')].filter((el) => el !== this).map((el) => el.tagName),
        focus: document.activeElement,
      };
      seen.push(entry);
      setTimeout(() => (entry.leftInTheNextTask = document.querySelector('.modal') !== null));
    }
    return read.call(this);
  });
  view = await renderInApp(
    <SyncProvided value={{ ...syncOff, yetkiOf: () => RIGHTS.editor }}>
      <DetailLayer />
    </SyncProvided>,
    recordingStore(drawerState()),
  );
  await vi.waitFor(() => expect(seen[0]?.leftInTheNextTask).toBe(false));
  vi.restoreAllMocks();
  expect(seen).toEqual([{ title: 'Ana Kart', hidden: true, inert: [], focus: document.body, leftInTheNextTask: false }]);
  expect([view.navigation().katman, document.activeElement]).toEqual([null, document.body]);
  before.remove();
});

// The modal kit in a real layout engine: inert page parts, where the focus
// goes and comes back, Tab kept inside, and what closes a modal.

import { check, effectsSettled, same, waitFor } from '../harness/checks.mjs';

const focusedId = (page) => page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
// The sidebar and the screen shown; the main area itself and a screen kept
// hidden are never made inert.
const inert = (page) =>
  page.evaluate(() => {
    for (const part of ['main', 'main > .ekran[hidden]']) {
      if (document.querySelector(`.window > ${part}`).inert) throw new Error(`${part} made inert`);
    }
    return ['aside', 'main > .ekran:not([hidden])'].map((part) => document.querySelector(`.window > ${part}`).inert);
  });

// The fixture with its drawer open and the page turned inert under it, which
// happens in the task after the drawer's first frame.
async function drawerOverInertPage(page, fixture) {
  await fixture('modal');
  await page.locator('#ac-cekmece').click();
  await page.locator('.modal.drawer').waitFor();
  await waitFor(async () => (await inert(page)).every(Boolean), 'the page to turn inert under the drawer');
}

export default [
  {
    name: 'a drawer replaced by a dialog in one update keeps the page inert, and the focus ends on the first button',
    async run({ page, fixture }) {
      await drawerOverInertPage(page, fixture);
      same(await focusedId(page), 'odendi', 'first focus in the drawer');

      // Every time the inert attribute is taken away from here on. (A removal
      // and a new one in the same task would not show as a change of state.)
      await page.evaluate(() => {
        window.inertRemovals = [];
        const remove = Element.prototype.removeAttribute;
        Element.prototype.removeAttribute = function (name) {
          if (name === 'inert') window.inertRemovals.push(this.tagName);
          return remove.call(this, name);
        };
      });
      await page.keyboard.press('Enter');
      await page.locator('.modal.dialog').waitFor();
      check((await page.locator('.modal.drawer').count()) === 0, 'the drawer is still there');
      // The modal kit sets and takes away inert in effects: let them run.
      await effectsSettled(page);
      same(await inert(page), [true, true], 'inert after the swap');
      same(await focusedId(page), 'tutar', 'first focus in the dialog');

      await page.keyboard.press('Escape');
      await waitFor(async () => (await focusedId(page)) === 'ac-cekmece', 'the focus back on the drawer button');
      same(await inert(page), [false, false], 'inert after closing');
      same(
        await page.evaluate(() => window.inertRemovals),
        ['ASIDE', 'DIV'],
        'inert taken away only at the end',
      );
    },
  },
  {
    name: 'a focus moved on while a modal closes stays where it went; one that left with the modal goes back',
    async run({ page, fixture }) {
      await fixture('modal');
      // Opened and closed before the page turns inert, the focus then moved
      // on at once, as Ctrl+K into the search box does.
      await page.evaluate(async () => {
        const settled = async (done) => {
          while (!done()) await Promise.resolve();
        };
        const opener = document.getElementById('ac-cekmece');
        opener.focus();
        opener.click();
        await settled(() => document.querySelector('.modal.drawer') !== null);
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
        await settled(() => document.querySelector('.modal.drawer') === null);
        document.getElementById('ac-diyalog').focus();
      });
      // The close's own task runs before this waits out a task of its own.
      await effectsSettled(page);
      same(await focusedId(page), 'ac-diyalog', 'the focus after the drawer closed');

      await page.locator('#ac-cekmece').click();
      await page.locator('.modal.drawer').waitFor();
      await page.keyboard.press('Escape');
      await waitFor(async () => (await focusedId(page)) === 'ac-cekmece', 'the focus back on the drawer button');
    },
  },
  ...['key', 'press'].map((input) => ({
    name: `a ${input} that comes at once after the last modal closes finds the page out of inert`,
    async run({ page, fixture }) {
      await drawerOverInertPage(page, fixture);
      // Escape, then before any timer or frame the input, whose handler then
      // moves the focus into the page, as Ctrl+K does with the search box.
      const [inertAtInput, focused] = await page.evaluate(async (input) => {
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
        while (document.querySelector('.modal.drawer')) await Promise.resolve();
        for (let i = 0; i < 3; i++) await Promise.resolve();
        let inertAtInput = null;
        const look = () => (inertAtInput = document.querySelector('.window > aside').inert);
        window.addEventListener('keydown', look, { once: true });
        window.addEventListener('pointerdown', look, { once: true });
        if (input === 'key') window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true }));
        else document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
        document.getElementById('ac-diyalog').focus();
        return [inertAtInput, document.activeElement?.id];
      }, input);
      same([inertAtInput, focused], [false, 'ac-diyalog'], 'inert when the input was handled, and the focus taken');
      await effectsSettled(page);
      same(await focusedId(page), 'ac-diyalog', 'the focus once the close has settled');
      same(await inert(page), [false, false], 'inert once the close has settled');
    },
  })),
  {
    name: 'a modal opened before the page has left inert after the last one keeps it inert, and the focus goes back to the first opener',
    async run({ page, fixture }) {
      await drawerOverInertPage(page, fixture);
      const removals = await page.evaluate(async () => {
        const removed = [];
        const remove = Element.prototype.removeAttribute;
        Element.prototype.removeAttribute = function (name) {
          if (name === 'inert') removed.push(this.tagName);
          return remove.call(this, name);
        };
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
        while (document.querySelector('.modal.drawer')) await Promise.resolve();
        for (let i = 0; i < 3; i++) await Promise.resolve();
        // Opened by the page itself, with no key or press in between.
        document.getElementById('ac-diyalog').click();
        while (!document.querySelector('.modal.dialog')) await Promise.resolve();
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        Element.prototype.removeAttribute = remove;
        return removed;
      });
      same(removals, [], 'inert taken away between the two modals');
      same(await inert(page), [true, true], 'inert under the second modal');
      await page.keyboard.press('Escape');
      await waitFor(async () => (await focusedId(page)) === 'ac-cekmece', 'the focus back on the drawer button');
      same(await inert(page), [false, false], 'inert after closing');
    },
  },
  {
    name: 'only a press that starts on the backdrop closes the dialog',
    async run({ page, fixture }) {
      await fixture('modal');
      await page.locator('#ac-diyalog').click();
      const dialog = page.locator('.modal.dialog');
      const box = await dialog.boundingBox();
      // Pressed on the dialog's heading, released on the backdrop.
      await page.mouse.move(box.x + 20, box.y + 20);
      await page.mouse.down();
      await page.mouse.move(5, 5, { steps: 4 });
      await page.mouse.up();
      same(await dialog.count(), 1, 'dialogs after a drag out to the backdrop');

      await page.mouse.move(5, 5);
      await page.mouse.down();
      await page.mouse.up();
      same(await dialog.count(), 0, 'dialogs after a press on the backdrop');
    },
  },
  {
    name: 'a body with nothing to focus gives the focus to the dialog; Tab wraps over the displayed controls only',
    async run({ page, fixture }) {
      await fixture('modal');
      await page.locator('#ac-bilgi').click();
      await page.locator('.modal.dialog').waitFor();
      same(await page.evaluate(() => document.activeElement?.matches('section.modal[role=dialog]')), true, 'the dialog has the focus');

      const stops = [];
      for (let k = 0; k < 5; k++) {
        await page.keyboard.press('Tab');
        stops.push(await page.evaluate(() => document.activeElement?.id || document.activeElement?.className));
      }
      // The body is a stop of its own, so that a long text scrolls by keyboard.
      same(stops, ['modal-x', 'modal-body', 'vazgec', 'tamam', 'modal-x'], 'Tab stops');
      await page.keyboard.press('Shift+Tab');
      same(await focusedId(page), 'tamam', 'Shift+Tab from the first stop');
    },
  },
  {
    name: 'Escape calls the close action of the latest render',
    async run({ page, fixture }) {
      await fixture('modal');
      await page.locator('#ac-sayac').click();
      await page.locator('#artir').click();
      await page.locator('#artir').click();
      await page.keyboard.press('Escape');
      same(await page.locator('#kayit').textContent(), 'kapandı 2', 'what the close action saw');
    },
  },
];

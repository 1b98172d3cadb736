// Assertions of the browser tests: a failed one throws with what was expected.

export const WAIT_MS = 15_000;

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

export function same(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  check(a === e, `${what}: expected ${e}, got ${a}`);
}

/** Polls a condition of the test process until it holds. */
export async function waitFor(condition, what, ms = WAIT_MS) {
  const end = Date.now() + ms;
  while (!(await condition())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/**
 * Resolves once the page itself is drawn: a start picture shown at its load
 * (app/start-picture.ts), which takes no input, has given way to it.
 */
export async function pageDrawn(page) {
  await page.locator('#root .window').waitFor({ state: 'attached' });
}

/**
 * Resolves once the page has drawn its next frame, run the effects that frame
 * set off (Preact runs them in a timeout after the frame) and drawn what they
 * changed. A test that shows something did not happen waits for this: it is
 * the point by which the page would have done it.
 */
export function effectsSettled(page) {
  return page.evaluate(
    () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => requestAnimationFrame(() => resolve())))),
  );
}

/**
 * A records_write that writes or deletes more than this device's local
 * values (the start picture the page keeps, the sync state): a save of the
 * state.
 */
export const savesState = (command) =>
  command.cmd === 'records_write' && [...command.args.upserts, ...command.args.deletes].some((r) => r.entity !== 'yerel');

/**
 * The response to the page's next host call named `cmd` (and, when given,
 * whose {cmd, args} `which` holds for), once it has been received in full.
 */
export async function replyTo(page, cmd, which = () => true) {
  const response = await page.waitForResponse((r) => {
    if (new URL(r.url()).pathname !== '/ipc') return false;
    const sent = r.request().postDataJSON();
    return sent?.cmd === cmd && which(sent);
  });
  await response.finished();
  return response;
}

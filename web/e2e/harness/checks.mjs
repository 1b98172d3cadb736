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

/** The response to the page's next host call named `cmd`, once it has been received in full. */
export async function replyTo(page, cmd) {
  const response = await page.waitForResponse(
    (r) => new URL(r.url()).pathname === '/ipc' && r.request().postDataJSON()?.cmd === cmd,
  );
  await response.finished();
  return response;
}

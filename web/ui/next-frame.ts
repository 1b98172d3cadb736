// Waiting until the page has drawn what it was just given: work that can
// come a moment later (a save's comparison, making the page behind a modal
// inert) then never holds back the frame that shows a change.

/**
 * Runs `run` in a task of its own once the next frame is drawn; the returned
 * function calls that off if it has not happened yet. Where the page draws
 * no frames at all it runs in the next task; `waitAtMost` (ms) runs it after
 * that long when no frame comes (a page hidden or minimised draws none).
 */
export function runAfterNextFrame(run: () => void, waitAtMost?: number): () => void {
  let pending = true;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const once = () => {
    if (!pending) return;
    pending = false;
    if (timer !== undefined) clearTimeout(timer);
    run();
  };
  if (typeof requestAnimationFrame !== 'function') {
    timer = setTimeout(once, 0);
  } else {
    if (waitAtMost !== undefined) timer = setTimeout(once, waitAtMost);
    requestAnimationFrame(() => {
      // A message posted while a frame is made is handled once it is drawn.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        once();
      };
      channel.port2.postMessage(null);
    });
  }
  return () => {
    pending = false;
    if (timer !== undefined) clearTimeout(timer);
  };
}

/** Resolves once the next frame is drawn (see `runAfterNextFrame`, also for `waitAtMost`). */
export function nextFrameDrawn(waitAtMost?: number): Promise<void> {
  return new Promise((resolve) => runAfterNextFrame(resolve, waitAtMost));
}

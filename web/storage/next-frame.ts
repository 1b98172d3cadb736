// Waiting until the page has drawn what it was just given: work that can
// come a moment later (a save's comparison, say) then never holds back the
// frame that shows a change.

// A page that draws no frames (hidden, minimised) waits this long at most.
const FRAME_WAIT_MS = 100;

/** Resolves once the next frame is drawn; at once where the page draws no frames at all. */
export function afterNextFrame(): Promise<void> {
  if (typeof requestAnimationFrame !== 'function') return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, FRAME_WAIT_MS);
    // A task posted from the frame's callback runs once that frame is drawn.
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}

/**
 * Runs `run` in a task of its own once the next frame is drawn; the returned
 * function calls that off if it has not happened yet.
 */
export function runAfterNextFrame(run: () => void): () => void {
  let stopped = false;
  requestAnimationFrame(() => {
    // A message posted while a frame is made is handled once it is drawn.
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      if (!stopped) run();
    };
    channel.port2.postMessage(null);
  });
  return () => {
    stopped = true;
  };
}

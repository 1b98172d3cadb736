// One turn of the real event loop, also while a test fakes the clock: work
// the platform does outside the page's timers (Web Crypto) ends across such
// turns, never at a fake clock's tick.

const realImmediate = setImmediate;

export const realTurn = () => new Promise<void>((resolve) => realImmediate(resolve));

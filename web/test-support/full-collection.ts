// A full collection, as the page's engine would meet one a while after a
// change: for the tests that check that a state the page has moved on from
// is let go.
//
// Two things of the engine's own hold objects for a while after our code has
// let them go. A weak reference holds what it was made for, or last read, until
// the task ends. And an optimizing compile that runs beside the page holds
// what the function it compiles was made with (the scope of the call that made
// a closure, and whatever that scope held) until its code is put in place,
// which a busy machine can put off past any number of tasks. Both let go of
// them soon after, in any session; so the collection starts in a task of its
// own, once the compiles under way have ended, and whatever it leaves is held
// by the application.

import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { realTurn } from './real-turn';

setFlagsFromString('--expose-gc');
setFlagsFromString('--allow-natives-syntax');
const collect = runInNewContext('gc') as () => void;
// Waits for the compiles under way and puts their code in place, which lets go
// of what they held.
const finishCompiles = new Function('%FinalizeOptimization()') as () => void;

/** Ends the current task, then collects everything nothing of the application holds. */
export async function fullCollection(): Promise<void> {
  await realTurn();
  finishCompiles();
  collect();
}

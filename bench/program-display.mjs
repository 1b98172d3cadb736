// The real program on a display of its own: an Xvfb server, and the
// environment the program runs in there, on a home made by newHome().

import { spawn } from 'node:child_process';
import path from 'node:path';

// Without -noreset the server starts over each time its last client leaves,
// that is after every start, and rewrites the frame buffer file meanwhile:
// a read of it then finds a header that is no header. With `fbdir` the
// screen is kept in a file there, `screen`, which can be read as it is drawn.
export async function startXvfb(fbdir = null) {
  const child = spawn(
    'Xvfb',
    ['-displayfd', '1', '-screen', '0', '1400x900x24', '-nolisten', 'tcp', '-noreset', ...(fbdir ? ['-fbdir', fbdir] : [])],
    { stdio: ['ignore', 'pipe', 'ignore'] },
  );
  const display = await new Promise((resolve, reject) => {
    child.stdout.once('data', (chunk) => resolve(`:${String(chunk).trim()}`));
    child.once('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { child, display, screen: fbdir ? path.join(fbdir, 'Xvfb_screen0') : null };
}

export const programEnv = (home, display, env = {}) => ({
  PATH: process.env.PATH ?? '/usr/bin:/bin',
  HOME: path.join(home, 'home'),
  XDG_DATA_HOME: path.join(home, 'data'),
  XDG_CONFIG_HOME: path.join(home, 'config'),
  DISPLAY: display,
  NO_AT_BRIDGE: '1',
  ...env,
});

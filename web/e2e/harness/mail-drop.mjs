// Sign-in codes from the backend's mail drop: with `mail.drop_folder` set,
// pelko-server writes each mail as one .eml file (headers, a blank line, the
// UTF-8 text in base64) instead of sending it.

import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';

/** The recipient and decoded text of one dropped mail. */
export function readMail(text) {
  const split = text.indexOf('\r\n\r\n');
  const head = text.slice(0, split);
  const to = /^To: <([^>]*)>/m.exec(head)?.[1] ?? '';
  const body = Buffer.from(text.slice(split + 4).replace(/\s+/g, ''), 'base64').toString('utf8');
  return { to, body };
}

/** The names of the mails in the folder now: pass to waitForCode as `before`. */
export async function mailNames(folder) {
  return new Set((await readdir(folder)).filter((name) => name.endsWith('.eml')));
}

/**
 * The code of the newest sign-in mail to `eposta` that was not in `before`;
 * waits up to `waitMs` for it.
 */
export async function waitForCode(folder, eposta, before, waitMs = 10_000) {
  const address = eposta.trim().toLowerCase();
  const end = Date.now() + waitMs;
  for (;;) {
    const fresh = [...(await mailNames(folder))].filter((name) => !before.has(name)).sort().reverse();
    for (const name of fresh) {
      const mail = readMail(await readFile(path.join(folder, name), 'utf8'));
      const code = /giriş kodun: (\S+)/.exec(mail.body)?.[1];
      if (mail.to === address && code) return code;
    }
    if (Date.now() > end) throw new Error(`no sign-in mail for ${address} in ${folder}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

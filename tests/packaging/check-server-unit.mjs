// The backend's systemd unit against the files it works with:
// - its manual page is the one the package installs, and it runs as the
//   static system user the package's sysusers.d entry makes, not as one
//   systemd would make at each start (PostgreSQL's peer authentication needs
//   a user it can look up);
// - it starts after PostgreSQL, and a start that fails while the database
//   comes up is tried again long enough for a slow one (three minutes at the
//   least) and then given up on within StartLimitIntervalSec, so that a
//   broken one ends as failed;
// - its memory holds twice the example settings' body and answer budgets,
//   its task limit twice the workers, one thread per database connection
//   (a stopped database's connections are each cancelled from a thread of
//   their own) and a few more;
// - it reaches this machine's addresses only;
// - every secret file the example settings name under the service's
//   credential folder is a credential the unit loads;
// - `systemd-analyze security` rates it 1.5 at the most, when that program
//   is here.
//   node check-server-unit.mjs UNIT SETTINGS SYSUSERS MANPAGE
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

const [unitFile, settingsFile, sysusersFile, manPage] = process.argv.slice(2);
const problems = [];
const check = (holds, what) => {
  if (!holds) problems.push(what);
};

// Each key's values, in order ("" for a key set empty).
const unit = new Map();
for (const line of readFileSync(unitFile, 'utf8').split('\n')) {
  const found = /^([A-Za-z]+)=(.*)$/.exec(line);
  if (found) unit.set(found[1], [...(unit.get(found[1]) ?? []), found[2]]);
}
const one = (key) => (unit.get(key) ?? []).at(-1);
const words = (key) => (unit.get(key) ?? []).flatMap((v) => v.split(/\s+/)).filter(Boolean);
// systemd's time spans as the unit writes them: "5s", "10min", "30".
const seconds = (span) => {
  const found = /^(\d+)(s|min|h)?$/.exec(span ?? '');
  return found ? Number(found[1]) * { s: 1, min: 60, h: 3600 }[found[2] ?? 's'] : NaN;
};
const bytes = (size) => {
  const found = /^(\d+)([KMG])?$/.exec(size ?? '');
  return found ? Number(found[1]) * 1024 ** ' KMG'.indexOf(found[2] ?? ' ') : NaN;
};
const settings = JSON.parse(readFileSync(settingsFile, 'utf8'));

check(one('Documentation') === `man:${path.basename(manPage).replace(/\.(\d)$/, '($1)')}` && existsSync(manPage),
  `Documentation= names ${one('Documentation')}, not the manual page ${manPage}`);
const staticUser = /^u\s+(\S+)\s/m.exec(readFileSync(sysusersFile, 'utf8'))?.[1];
check(one('User') === staticUser && one('Group') === staticUser, `the unit runs as ${one('User')}:${one('Group')}, not as the sysusers.d user ${staticUser}`);
check(!unit.has('DynamicUser'), 'the unit sets DynamicUser= beside the static user');

for (const key of ['After', 'Wants']) check(words(key).includes('postgresql.service'), `${key}= does not name postgresql.service`);
check(one('Restart') === 'on-failure', `Restart=${one('Restart')}`);
const tries = Number(one('StartLimitBurst'));
const untilGivenUp = tries * seconds(one('RestartSec'));
check(untilGivenUp >= 180, `${tries} starts ${one('RestartSec')} apart give a database ${untilGivenUp} s to come up`);
check(untilGivenUp <= seconds(one('StartLimitIntervalSec')),
  `${tries} starts ${one('RestartSec')} apart take longer than StartLimitIntervalSec=${one('StartLimitIntervalSec')}: a start that can never succeed is tried for ever`);

const http = settings.http;
const budgets = http.body_budget_bytes + http.answer_budget_bytes;
check(bytes(one('MemoryMax')) >= 2 * budgets, `MemoryMax=${one('MemoryMax')} is less than twice the settings' body and answer budgets (${budgets} bytes)`);
check(Number(one('TasksMax')) >= 2 * settings.workers + settings.database_connections + 8,
  `TasksMax=${one('TasksMax')} leaves too few threads for ${settings.workers} workers and ${settings.database_connections} database connections`);

check(words('IPAddressDeny').join(' ') === 'any' && words('IPAddressAllow').join(' ') === 'localhost',
  `the unit reaches ${words('IPAddressAllow').join(' ') || 'everything'} (IPAddressDeny=${words('IPAddressDeny').join(' ')}), not this machine only`);

const credentials = new Set((unit.get('LoadCredential') ?? []).map((v) => v.slice(0, v.indexOf(':'))));
const credentialFolder = '/run/credentials/pelko-server.service/';
const named = JSON.stringify(settings).match(new RegExp(`${credentialFolder}[^"]+`, 'g')) ?? [];
check(named.length > 0, `the settings name no file in ${credentialFolder}`);
for (const file of named) check(credentials.has(file.slice(credentialFolder.length)), `the settings read ${file}, which the unit does not load`);

const analyze = spawnSync('systemd-analyze', ['security', '--offline=true', '--no-pager', unitFile], { encoding: 'utf8' });
if (analyze.error?.code !== 'ENOENT') {
  const exposure = Number(/Overall exposure level for \S+: ([\d.]+)/.exec(analyze.stdout)?.[1]);
  check(exposure <= 1.5, `systemd-analyze security rates the unit ${exposure}, above 1.5:\n${analyze.stdout}${analyze.stderr}`);
}

if (problems.length > 0) {
  console.error(problems.join('\n'));
  process.exit(1);
}

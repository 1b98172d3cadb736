// The AppStream description against what it is made from:
// - its releases are the entries of debian/changelog, newest first, each
//   with the version and the day (UTC) of its entry;
// - its screenshots are the PNG files of packaging/screenshots, each by its
//   file name and with the width and height the description gives, and every
//   file there is shown.
//   node check-metainfo.mjs METAINFO CHANGELOG SCREENSHOTS
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

const [metainfoFile, changelogFile, screenshotsDir] = process.argv.slice(2);
const metainfo = readFileSync(metainfoFile, 'utf8');
const problems = [];
const same = (what, actual, expected) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    problems.push(`${what}:\n  the description: ${JSON.stringify(actual)}\n  its source:      ${JSON.stringify(expected)}`);
  }
};

// "pelko (0.2.3) unstable; urgency=medium" opens an entry, " -- Name <mail>  Date" closes it.
const entries = [];
for (const line of readFileSync(changelogFile, 'utf8').split('\n')) {
  const opened = /^\S+ \(([^)]+)\) /.exec(line);
  if (opened) entries.push({ version: opened[1] });
  const closed = /^ -- .+>  (.+)$/.exec(line);
  if (closed && entries.length > 0) entries.at(-1).date = new Date(closed[1]).toISOString().slice(0, 10);
}
const releases = [...metainfo.matchAll(/<release\s+version="([^"]+)"\s+date="([^"]+)"/g)].map(([, version, date]) => ({ version, date }));
same('the releases', releases, entries);

const shown = [...metainfo.matchAll(/<image type="source" width="(\d+)" height="(\d+)">([^<]+)<\/image>/g)].map(
  ([, width, height, url]) => ({ file: url.slice(url.lastIndexOf('/') + 1), width: Number(width), height: Number(height) }),
);
const files = readdirSync(screenshotsDir)
  .sort()
  .map((file) => {
    const png = readFileSync(path.join(screenshotsDir, file));
    if (png.subarray(1, 4).toString() !== 'PNG') return { file, width: 'not a PNG', height: 'not a PNG' };
    return { file, width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
  });
same('the screenshots', [...shown].sort((a, b) => (a.file < b.file ? -1 : 1)), files);

if (problems.length > 0) {
  console.error(problems.join('\n'));
  process.exit(1);
}

#!/usr/bin/env bash
# Builds the Debian packages `pelko` and `pelko-server` with Debian's own tools
# (dpkg-buildpackage, debhelper, the rules in debian/) from a clean export of
# the tracked files as they stand, uncommitted changes included:
#
#   packaging/build-debian-packages.sh OUT [JOBS]
#
# OUT then holds the packages (with their debug symbols, the .buildinfo and
# the .changes) and CMakeCache.txt, the settings the package build configured
# with; what an earlier run left there is replaced. In a tree that is not a
# git checkout, run `dpkg-buildpackage -b` in the tree itself instead.
#
# The package build fetches nothing. The front end's npm packages it reads
# are this tree's web/node_modules when they were installed from the current
# lock file (the CMake build notes the lock file's hash beside them);
# otherwise `npm ci` installs them into the export first.
set -euo pipefail
ROOT=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
OUT=${1:?usage: $0 OUT [JOBS]}
JOBS=${2:-$(nproc)}

if ! git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
  echo "$ROOT is not a git checkout: run dpkg-buildpackage -b -us -uc there (after npm ci in web/)." >&2
  exit 2
fi
version=$(node -p "require('$ROOT/web/package.json').version")
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
source_dir="$OUT/pelko-$version"
rm -rf "$source_dir" "$OUT/CMakeCache.txt" "$OUT"/pelko*_*.{deb,ddeb,buildinfo,changes}
mkdir "$source_dir"
rev=$(git -C "$ROOT" stash create)
git -C "$ROOT" archive "${rev:-HEAD}" | tar -x -C "$source_dir"

lock_hash=$(sha256sum "$ROOT/web/package-lock.json" | cut -d' ' -f1)
stamp="$ROOT/web/node_modules/.pelko-lock-sha"
if [ -f "$stamp" ] && [ "$(tr -d '[:space:]' <"$stamp")" = "$lock_hash" ]; then
  ln -s "$ROOT/web/node_modules" "$source_dir/web/node_modules"
else
  echo "Installing the front end's packages into the export (npm ci)"
  (cd "$source_dir/web" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$lock_hash" >"$source_dir/web/node_modules/.pelko-lock-sha"
fi

# Binary packages only, unsigned: a packager signs the .changes with debsign.
(cd "$source_dir" && dpkg-buildpackage -b -us -uc -j"$JOBS")

cp "$source_dir"/obj-*/CMakeCache.txt "$OUT/CMakeCache.txt"
rm -rf "$source_dir"
ls "$OUT"/*.deb

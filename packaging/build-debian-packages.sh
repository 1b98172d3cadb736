#!/usr/bin/env bash
# Builds the Debian source package and the binary packages `pelko` and
# `pelko-server` with Debian's own tools (dpkg-buildpackage, debhelper, the
# rules in debian/) from a clean export of the tracked files as they stand,
# uncommitted changes included:
#
#   packaging/build-debian-packages.sh OUT [JOBS]
#
# OUT then holds the source package (.dsc and its tarball), the binary
# packages with their debug symbols, the .buildinfo and the .changes that
# names them all, and CMakeCache.txt, the settings the package build
# configured with; what an earlier run left there is replaced. In a tree that
# is not a git checkout, run `dpkg-buildpackage -b` in the tree itself instead.
#
# The source package holds, in web/node_modules, the front end's npm
# packages whose code ends up in the programs (the production ones, as
# `npm ci --omit=dev` installs them), so that it carries every source the
# programs are made of; debian/copyright describes them. The tools that build
# the page are not in it: the binary build reads every npm package from this
# tree's web/node_modules when they were installed from the current lock file
# (the CMake build notes the lock file's hash beside them); otherwise
# `npm ci` installs them into a folder of OUT first. The package build
# fetches nothing.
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
rm -rf "$source_dir" "$OUT/CMakeCache.txt" "$OUT"/pelko*_*.{deb,ddeb,buildinfo,changes,dsc,tar.xz}
mkdir "$source_dir"
rev=$(git -C "$ROOT" stash create)
git -C "$ROOT" archive "${rev:-HEAD}" | tar -x -C "$source_dir"

# Every npm package the build reads.
lock_hash=$(sha256sum "$ROOT/web/package-lock.json" | cut -d' ' -f1)
stamp="$ROOT/web/node_modules/.pelko-lock-sha"
if [ -f "$stamp" ] && [ "$(tr -d '[:space:]' <"$stamp")" = "$lock_hash" ]; then
  modules="$ROOT/web/node_modules"
else
  echo "Installing the front end's packages into $OUT/npm (npm ci)"
  rm -rf "$OUT/npm"
  mkdir -p "$OUT/npm"
  cp "$ROOT/web/package.json" "$ROOT/web/package-lock.json" "$OUT/npm/"
  (cd "$OUT/npm" && npm ci --no-audit --no-fund --loglevel=error)
  modules="$OUT/npm/node_modules"
  echo "$lock_hash" >"$modules/.pelko-lock-sha"
fi

# The source package's share of them: the production packages, copied whole.
(cd "$modules/.." && npm ls --omit=dev --all --parseable) | tail -n +2 | while read -r package; do
  relative=${package#"$modules"/}
  mkdir -p "$source_dir/web/node_modules/$relative"
  cp -a "$package/." "$source_dir/web/node_modules/$relative/"
done

# Unsigned: a packager signs the .changes with debsign. Once the source
# package is made, the build hook hands the binary build every npm package.
(cd "$source_dir" && dpkg-buildpackage -us -uc -j"$JOBS" \
  --hook-build="rm -rf web/node_modules && ln -s '$modules' web/node_modules")

cp "$source_dir"/obj-*/CMakeCache.txt "$OUT/CMakeCache.txt"
rm -rf "$source_dir"
ls "$OUT"/*.dsc "$OUT"/*.deb

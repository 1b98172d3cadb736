#!/usr/bin/env bash
# Pelko developer entry point.
#   ./dev.sh run   install what is missing, build everything, start the program
#   ./dev.sh test  install what is missing, build everything, run every test suite
# Both are idempotent: a second run installs nothing and rebuilds only what changed.
# The build (CMake) installs the front end's npm packages and builds the page
# itself; warnings are errors here (PELKO_WERROR). `test` then builds a second
# tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs CTest
# (the fuzzers among it) there too, and last builds a Release tree from a
# clean export of the tracked files, to prove a packager's plain build works;
# nothing is started from that one. Last of all it builds the Debian packages
# from such an export and checks them (debian_packages below).
#   ./dev.sh packages  install what is missing, build the Debian packages
#                  `pelko` and `pelko-server` from a clean export into
#                  build/packages (each run starts afresh)
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"
ROOT=$PWD
BUILD=${PELKO_BUILD_DIR:-$ROOT/build}
SANITIZE_BUILD=${PELKO_SANITIZE_BUILD_DIR:-$BUILD-sanitize}
# Parallel jobs for builds and CTest; lower it on a machine others share.
JOBS=${PELKO_JOBS:-$(nproc)}

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

BUILD_PACKAGES=(build-essential cmake pkg-config ca-certificates git
  libgtest-dev libgmock-dev libssl-dev libsodium-dev libargon2-dev nlohmann-json3-dev
  libcurl4-openssl-dev libbrotli-dev libgtk-3-dev libwebkit2gtk-4.1-dev libcpp-httplib-dev libpqxx-dev)
TEST_PACKAGES=(xvfb xauth chromium postgresql desktop-file-utils)
# Debian's tools that build and check the packages (dpkg-dev comes with build-essential).
DEBIAN_PACKAGE_TOOLS=(debhelper lintian appstream desktop-file-utils)

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then missing+=(nodejs npm); fi
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

check_node() {
  local major
  major=$(node -p 'process.versions.node.split(".")[0]')
  if [ "$major" -lt 20 ]; then
    echo "Node.js 20 or newer is needed (found $(node --version))." >&2
    exit 1
  fi
}

build_all() {
  if ! grep -qs '^PELKO_WERROR:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
    say "Configuring the build"
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKO_WERROR=ON >/dev/null
  fi
  # The page first, in the open: a type error in the front end is printed
  # whole rather than lost in the build log.
  say "Building the front end"
  cmake --build "$BUILD" --target pelko_web -- --no-print-directory --quiet
  say "Building the host"
  cmake --build "$BUILD" -j "$JOBS" -- --no-print-directory >"$BUILD/build.log" 2>&1 || {
    tail -n 60 "$BUILD/build.log" >&2
    exit 1
  }
}

# The sanitizer tree: every target, SQLCipher included, built with ASan and
# UBSan. A Debug build (SQLCipher keeps its own -O2): it compiles in about
# half the time of an optimised one, and the program's assertions are on. It
# embeds the page the first tree built into web/dist and leaves out the
# benchmarks; warnings are not errors here, since instrumented code draws
# false ones and the first tree already holds that gate. Its programs run
# (during the build too: test discovery, the asset generator) with leak
# checking on.
sanitizer_environment() {
  export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1
  export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizers/lsan-suppressions.txt:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}

build_sanitized() {
  if ! grep -qs '^PELKO_SANITIZE:STRING=address,undefined$' "$SANITIZE_BUILD/CMakeCache.txt"; then
    cmake -S "$ROOT" -B "$SANITIZE_BUILD" -DCMAKE_BUILD_TYPE=Debug -DPELKO_SANITIZE=address,undefined \
      -DPELKO_BUILD_PAGE=OFF -DPELKO_BUILD_BENCH=OFF -DPELKO_NPM_INSTALL=OFF >/dev/null
  fi
  (sanitizer_environment && cmake --build "$SANITIZE_BUILD" -j "$JOBS" -- --no-print-directory) \
    >"$SANITIZE_BUILD/build.log" 2>&1 || {
    tail -n 60 "$SANITIZE_BUILD/build.log" >&2
    return 1
  }
}

# A packager's build: a fresh Release tree, default options (warnings are not
# errors), from the tracked files as they stand, uncommitted changes included.
# Only built, never started.
release_build() {
  local rev scratch
  if ! git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    echo "Not a git checkout: the clean Release build is skipped." >&2
    return 0
  fi
  rev=$(git -C "$ROOT" stash create)
  scratch=$(mktemp -d)
  git -C "$ROOT" archive "${rev:-HEAD}" | tar -x -C "$scratch"
  local status=0
  {
    cmake -S "$scratch" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release &&
      cmake --build "$scratch/build" -j "$JOBS" -- --no-print-directory
  } >"$BUILD/release-build.log" 2>&1 || status=$?
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$BUILD/release-build.log" >&2
    return 1
  fi
}

# The Debian packages `pelko` and `pelko-server`, built with Debian's tools
# from a clean export of the tracked files (packaging/build-debian-packages.sh)
# into $BUILD/packages, then checked: lintian, `pelko` installed into a
# throwaway root, run and purged, the server package's files
# (tests/packaging/check-debian-packages.sh).
debian_packages() {
  if ! git -C "$ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    echo "Not a git checkout: the Debian packages are skipped." >&2
    return 0
  fi
  packaging/build-debian-packages.sh "$BUILD/packages" "$JOBS" >"$BUILD/packages.log" 2>&1 || {
    tail -n 60 "$BUILD/packages.log" >&2
    return 1
  }
  tests/packaging/check-debian-packages.sh "$BUILD/packages"
}

start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r num <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
}

pg_bin() { ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1; }

# A throwaway PostgreSQL cluster for the backend's tests, reached only through
# a socket in its own folder (no TCP port to collide with anything).
start_postgres() {
  local bin
  bin=$(pg_bin)
  PG_DIR=$(mktemp -d /tmp/pelko-pg.XXXXXX)
  PG_RUN=()
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$PG_DIR"
    PG_RUN=(runuser -u postgres --)  # initdb refuses to run as root
  fi
  "${PG_RUN[@]}" "$bin/initdb" -D "$PG_DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
  "${PG_RUN[@]}" "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/log" -w \
    -o "-c listen_addresses='' -k $PG_DIR -c fsync=off -c max_connections=400" start >/dev/null
  export PELKO_TEST_PG="host=$PG_DIR user=postgres dbname=postgres"
}

stop_services() {
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  if [ -n "${PG_DIR:-}" ]; then
    "${PG_RUN[@]}" "$(pg_bin)/pg_ctl" -D "$PG_DIR/data" -m fast stop >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
  fi
}

run_tests() {
  trap stop_services EXIT
  start_xvfb
  start_postgres
  local failed=()
  say "C++ tests (CTest)"
  (cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 600) || failed+=(ctest)
  say "Front-end tests (Vitest)"
  local vitest_log
  vitest_log=$(mktemp)
  # The service tests among them start this build's pelko-server on the cluster above.
  (cd web && PELKO_BUILD_DIR="$BUILD" npx vitest run 2>&1 | tee "$vitest_log"; exit "${PIPESTATUS[0]}") || failed+=(vitest)
  if [ -d web/e2e ]; then
    say "Browser tests (Chromium)"
    (cd web && PELKO_BUILD_DIR="$BUILD" node e2e/run.mjs) || failed+=(browser)
  fi
  if [[ " ${failed[*]} " == *" vitest "* ]]; then
    # The browser tests' output pushes Vitest's failures out of a short log's tail: repeat them last.
    say "Vitest failures, repeated"
    sed 's/\x1b\[[0-9;]*m//g' "$vitest_log" | sed -n '/⎯ \(Failed Tests\|Unhandled\)/,/Test Files/p' | head -200
  fi
  rm -f "$vitest_log"
  say "C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer (log: $SANITIZE_BUILD/build.log)"
  local started=$SECONDS
  if build_sanitized; then
    (cd "$SANITIZE_BUILD" && sanitizer_environment && ctest --output-on-failure -j "$JOBS" --timeout 900) ||
      failed+=(ctest-sanitized)
  else
    failed+=(sanitized-build)
  fi
  echo "Sanitizer tree: $((SECONDS - started)) s"
  say "Release build from a clean export (log: $BUILD/release-build.log)"
  release_build || failed+=(release-build)
  say "Debian packages: built and checked (log: $BUILD/packages.log)"
  debian_packages || failed+=(debian-packages)
  if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    return 1
  fi
  say "All test suites passed"
}

case "${1:-}" in
  run)
    install_packages "${BUILD_PACKAGES[@]}"
    check_node
    build_all
    exec "$BUILD/bin/pelko"
    ;;
  test)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DEBIAN_PACKAGE_TOOLS[@]}"
    check_node
    build_all
    run_tests
    ;;
  packages)
    install_packages "${BUILD_PACKAGES[@]}" "${DEBIAN_PACKAGE_TOOLS[@]}"
    check_node
    packaging/build-debian-packages.sh "$BUILD/packages" "$JOBS"
    ;;
  *)
    echo "usage: $0 run|test|packages" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Pelko developer entry point.
#   ./dev.sh run   install what is missing, build everything, start the program
#   ./dev.sh test  install what is missing, build everything, run every test suite
# Both are idempotent: a second run installs nothing and rebuilds only what changed.
# `test` ends with each stage's time, wall clock and CPU, and the stages that failed.
# The build (CMake) installs the front end's npm packages and builds the page
# itself; warnings are errors here (PELKO_WERROR). `test` then builds a second
# tree with AddressSanitizer and UndefinedBehaviorSanitizer and runs CTest
# (the fuzzers among it) there too, and last builds the Debian packages from a
# clean export of the tracked files, which proves a packager's plain build
# works, and checks them (debian_packages below).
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
TEST_PACKAGES=(xvfb xauth chromium postgresql nginx desktop-file-utils)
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

build_page() {
  if ! grep -qs '^PELKO_WERROR:BOOL=ON$' "$BUILD/CMakeCache.txt"; then
    say "Configuring the build"
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELKO_WERROR=ON >/dev/null
  fi
  # The page first, in the open: a type error in the front end is printed
  # whole rather than lost in the build log.
  cmake --build "$BUILD" --target pelko_web -- --no-print-directory --quiet
}

build_host() {
  echo "log: $BUILD/build.log"
  cmake --build "$BUILD" -j "$JOBS" -- --no-print-directory >"$BUILD/build.log" 2>&1 || {
    tail -n 60 "$BUILD/build.log" >&2
    return 1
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
  echo "log: $SANITIZE_BUILD/build.log"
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

# The stages of `test`. Each one runs whether or not an earlier one failed
# (a stage that needs another's output is chained to it with &&); the summary
# at the end gives each stage's wall-clock time and CPU time (the user and
# system time of its processes) and names the stages that failed.
STAGE_TIMES=()
FAILED=()
TIMES_FILE=$(mktemp)

# CPU seconds of this shell's finished children, from `times` run in this very
# shell (a subshell has children of its own) and written to $TIMES_FILE.
children_cpu() {
  awk 'NR == 2 {
    t = 0
    for (i = 1; i <= 2; i++) { split($i, f, /[ms]/); t += f[1] * 60 + f[2] }
    printf "%d", t
  }' "$TIMES_FILE"
}

# stage NAME COMMAND…: runs the command as the stage NAME and notes its times
# and outcome; last_stage_passed tells whether it passed.
stage() {
  local name=$1 started=$SECONDS cpu
  shift
  say "$name"
  times >"$TIMES_FILE"
  cpu=$(children_cpu)
  LAST_STATUS=0
  "$@" || LAST_STATUS=$?
  times >"$TIMES_FILE"
  STAGE_TIMES+=("$(printf '  %-36s %6d s %7d s  %s' "$name" $((SECONDS - started)) $(($(children_cpu) - cpu)) \
    "$(last_stage_passed && echo ok || echo FAILED)")")
  last_stage_passed || FAILED+=("$name")
}

last_stage_passed() { [ "$LAST_STATUS" -eq 0 ]; }

stage_failed() {
  local name
  for name in "${FAILED[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}

# repeat_ctest_failures STAGE TREE: the names of the tests that failed in
# TREE, when its stage did; their output is in TREE's CTest log.
repeat_ctest_failures() {
  local failed_list=$2/Testing/Temporary/LastTestsFailed.log
  if stage_failed "$1" && [ -s "$failed_list" ]; then
    say "CTest failures in $2, repeated (their output: $2/Testing/Temporary/LastTest.log)"
    cut -d: -f2- "$failed_list"
  fi
}

print_stage_times() {
  say "Stage times"
  printf '  %-36s %8s %9s\n' stage wall CPU
  printf '%s\n' "${STAGE_TIMES[@]}"
}

ctest_main() { (cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 600); }

# The service tests among them start this build's pelko-server on the cluster
# started below. The log is kept for the summary.
vitest_tests() {
  (cd web && PELKO_BUILD_DIR="$BUILD" npx vitest run --maxWorkers "$JOBS" 2>&1 | tee "$BUILD/vitest.log"
    exit "${PIPESTATUS[0]}")
}

# Playwright's runner, in parallel workers; a failure leaves screenshots and a
# trace in web/test-results/. The log is kept for the summary.
browser_tests() {
  (cd web && PELKO_BUILD_DIR="$BUILD" npx playwright test --workers "$JOBS" 2>&1 | tee "$BUILD/browser-tests.log"
    exit "${PIPESTATUS[0]}")
}

ctest_sanitized() {
  (cd "$SANITIZE_BUILD" && sanitizer_environment && ctest --output-on-failure -j "$JOBS" --timeout 900)
}

run_tests() {
  trap stop_services EXIT
  stage "Page (type check and bundle)" build_page
  if last_stage_passed; then stage "Host build" build_host; fi
  if ! last_stage_passed; then
    print_stage_times
    echo "FAILED: ${FAILED[*]}" >&2
    return 1
  fi
  start_xvfb
  start_postgres
  stage "C++ tests (CTest)" ctest_main
  stage "Front-end tests (Vitest)" vitest_tests
  stage "Browser tests (Chromium)" browser_tests
  stage "Sanitizer tree build" build_sanitized
  if last_stage_passed; then stage "C++ tests under ASan and UBSan" ctest_sanitized; fi
  stage "Debian packages (built and checked)" debian_packages
  # The later stages' output pushes a failure out of a short log's tail: each
  # failed suite's failures are repeated last.
  repeat_ctest_failures "C++ tests (CTest)" "$BUILD"
  repeat_ctest_failures "C++ tests under ASan and UBSan" "$SANITIZE_BUILD"
  if stage_failed "Front-end tests (Vitest)"; then
    say "Vitest failures, repeated"
    sed 's/\x1b\[[0-9;]*m//g' "$BUILD/vitest.log" | sed -n '/⎯ \(Failed Tests\|Unhandled\)/,/Test Files/p' | head -200
  fi
  if stage_failed "Browser tests (Chromium)"; then
    say "Browser test failures, repeated"
    sed 's/\x1b\[[0-9;]*m//g' "$BUILD/browser-tests.log" | sed -n '/^  [0-9]* \(failed\|flaky\)$/,$p' | head -100
  fi
  print_stage_times
  if [ ${#FAILED[@]} -gt 0 ]; then
    printf 'FAILED: %s\n' "${FAILED[@]}" >&2
    return 1
  fi
  say "All test suites passed"
}

case "${1:-}" in
  run)
    install_packages "${BUILD_PACKAGES[@]}"
    check_node
    say "Building the front end"
    build_page
    say "Building the host"
    build_host || exit 1
    exec "$BUILD/bin/pelko"
    ;;
  test)
    install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DEBIAN_PACKAGE_TOOLS[@]}"
    check_node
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

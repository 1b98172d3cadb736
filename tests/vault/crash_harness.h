// Crash and fault tests of the vault.
//
// run_in_child() runs a piece of vault work in a forked child. Inside it, a
// CrashAtFsStep or a DbWriteFault in crash mode ends the process abruptly at
// a chosen point (_exit: no destructor, no clean-up, no flush), as a power
// cut or a kill would; the parent then looks at what is on disk. A
// DbWriteFault in fail mode makes the engine's nth write fail instead, which
// also works without a child.
//
//   for (std::size_t n = 1;; ++n) {
//     const int end = run_in_child([&] { CrashAtFsStep crash(n); do_work(); });
//     check_what_is_on_disk();
//     if (end != kCrashedExit) break;  // the work ran to its end
//   }
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "base/fs_faults.h"

namespace pelko::vault::testing {

// The exit status of a child that reached its crash point.
inline constexpr int kCrashedExit = 86;
// The exit status of a child whose work ran to its end.
inline constexpr int kFinishedExit = 0;

// Runs `body` in a forked child and returns its exit status (kFinishedExit
// when `body` returns; -1 when the child died of a signal).
inline int run_in_child(const std::function<void()>& body) {
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return -1;
  }
  if (pid == 0) {
    body();
    ::_exit(kFinishedExit);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: ends the process at the nth file-system step from now (of kind
// `only` when given), before that step happens.
class CrashAtFsStep {
 public:
  explicit CrashAtFsStep(std::size_t nth, std::optional<FsStep> only = std::nullopt)
      : fault_(nth, only, [](FsStep) { ::_exit(kCrashedExit); }) {}

 private:
  ScopedFsFault fault_;
};

// The database engine's writes to any file (database, journal), counted
// through a file-system layer slipped under the engine. Only connections
// opened after install_db_write_counter() pass through it, so a test calls
// that before it opens anything.
class DbWriteFault {
 public:
  enum class Action { fail, crash };

  // The nth write from now fails with an input/output error, or ends the
  // process (kCrashedExit) before it happens. nth 0 only counts.
  DbWriteFault(std::size_t nth, Action action) {
    install_db_write_counter();
    state().seen = 0;
    state().nth = nth;
    state().action = action;
    state().armed = true;
  }
  ~DbWriteFault() { state().armed = false; }
  DbWriteFault(const DbWriteFault&) = delete;
  DbWriteFault& operator=(const DbWriteFault&) = delete;

  std::size_t seen() const { return state().seen; }

  static void install_db_write_counter() {
    static const bool installed = [] {
      sqlite3_initialize();
      sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
      static sqlite3_vfs shim = *real;
      shim.zName = "pelko-write-counter";
      shim.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
      shim.pAppData = real;
      shim.xOpen = &open_file;
      return sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
    }();
    EXPECT_TRUE(installed);
  }

 private:
  struct State {
    std::atomic<bool> armed{false};
    std::atomic<std::size_t> seen{0};
    std::size_t nth = 0;
    Action action = Action::fail;
  };
  static State& state() {
    static State s;
    return s;
  }

  // The real file lives right behind this header in the engine's allocation.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    State& s = state();
    if (s.armed && ++s.seen == s.nth) {
      if (s.action == Action::crash) ::_exit(kCrashedExit);
      return SQLITE_IOERR_WRITE;
    }
    return real_of(f)->pMethods->xWrite(real_of(f), data, amount, offset);
  }

  static const sqlite3_io_methods* methods() {
    static const sqlite3_io_methods m = {
        3,
        [](sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); },
        [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return real_of(f)->pMethods->xRead(real_of(f), d, n, o); },
        &write,
        [](sqlite3_file* f, sqlite3_int64 n) { return real_of(f)->pMethods->xTruncate(real_of(f), n); },
        [](sqlite3_file* f, int flags) { return real_of(f)->pMethods->xSync(real_of(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* n) { return real_of(f)->pMethods->xFileSize(real_of(f), n); },
        [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xLock(real_of(f), l); },
        [](sqlite3_file* f, int l) { return real_of(f)->pMethods->xUnlock(real_of(f), l); },
        [](sqlite3_file* f, int* r) { return real_of(f)->pMethods->xCheckReservedLock(real_of(f), r); },
        [](sqlite3_file* f, int op, void* a) { return real_of(f)->pMethods->xFileControl(real_of(f), op, a); },
        [](sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); },
        [](sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); },
        [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
          return real_of(f)->pMethods->xShmMap(real_of(f), pg, sz, ext, p);
        },
        [](sqlite3_file* f, int o, int n, int fl) { return real_of(f)->pMethods->xShmLock(real_of(f), o, n, fl); },
        [](sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); },
        [](sqlite3_file* f, int del) { return real_of(f)->pMethods->xShmUnmap(real_of(f), del); },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real_of(f)->pMethods->xFetch(real_of(f), o, n, p); },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real_of(f)->pMethods->xUnfetch(real_of(f), o, p); },
    };
    return &m;
  }

  static int open_file(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    auto* real_vfs = static_cast<sqlite3_vfs*>(vfs->pAppData);
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real_vfs->xOpen(real_vfs, name, file->real, flags, out_flags);
    file->base.pMethods = file->real->pMethods != nullptr ? methods() : nullptr;
    return rc;
  }
};

}  // namespace pelko::vault::testing

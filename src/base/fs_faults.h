// Fault points of the vault's file-system steps.
//
// Every file-system call the vault makes first asks fs_fault(step); with no
// ScopedFsFault installed (always, outside tests) the answer is false and the
// call proceeds. A test installs a ScopedFsFault to fail the n-th step from
// then on, which lets it walk a whole operation failing one step at a time:
//
//   std::size_t steps;
//   { ScopedFsFault count(0); run(); steps = count.seen(); }
//   for (std::size_t n = 1; n <= steps; ++n) { ScopedFsFault f(n); run(); ... }
//
// A step whose fault fires behaves as if the system call had failed (with EIO),
// unless the fault only runs its action first (FaultEffect::proceed): a test
// then changes the file system at that exact moment, as a racing process
// could.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace pelko {

enum class FsStep : std::uint8_t {
  make_dir,   // creating a folder
  open,       // opening an existing file (read, lock)
  create,     // creating a new file
  read,
  write,
  sync,       // flushing a file to disk
  close,
  rename,
  remove,
  list,       // listing a folder
  lock,
  sync_dir,   // flushing a folder (after a rename)
  stat,
};

// True when the installed test fault asks this step to fail.
bool fs_fault(FsStep step);

enum class FaultEffect : std::uint8_t { fail, proceed };

class ScopedFsFault {
 public:
  // Fails the nth (1-based) step counted from now; nth 0 fails nothing and
  // only counts. With `only`, steps of other kinds are neither counted nor
  // failed.
  explicit ScopedFsFault(std::size_t nth, std::optional<FsStep> only = std::nullopt);
  // As above; `on_fire` runs when the fault fires, before the step fails
  // (a crash test ends the process there).
  ScopedFsFault(std::size_t nth, std::optional<FsStep> only, std::function<void(FsStep)> on_fire,
                FaultEffect effect = FaultEffect::fail);
  ~ScopedFsFault();
  ScopedFsFault(const ScopedFsFault&) = delete;
  ScopedFsFault& operator=(const ScopedFsFault&) = delete;

  std::size_t seen() const { return seen_.load(); }
  bool fired() const { return fired_.load(); }

 private:
  friend bool fs_fault(FsStep step);
  bool consider(FsStep step);

  std::size_t nth_;
  std::optional<FsStep> only_;
  std::function<void(FsStep)> on_fire_;
  FaultEffect effect_ = FaultEffect::fail;
  std::atomic<std::size_t> seen_{0};
  std::atomic<bool> fired_{false};
  ScopedFsFault* previous_;
};

}  // namespace pelko

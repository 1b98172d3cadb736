/*
 * Keeps the innermost installed fault in one atomic pointer. fs_fault asks only that one, and a
 * fault restores the pointer it replaced when it ends, so nested faults must end in reverse order.
 */
#include "base/fs_faults.h"

namespace pelko {
namespace {

std::atomic<ScopedFsFault*> g_fault{nullptr};

}  // namespace

bool fs_fault(FsStep step) {
  ScopedFsFault* fault = g_fault.load();
  return fault != nullptr && fault->consider(step);
}

ScopedFsFault::ScopedFsFault(std::size_t nth, std::optional<FsStep> only)
    : nth_(nth), only_(only), previous_(g_fault.exchange(this)) {}

ScopedFsFault::ScopedFsFault(std::size_t nth, std::optional<FsStep> only,
                             std::function<void(FsStep)> on_fire, FaultEffect effect)
    : nth_(nth), only_(only), on_fire_(std::move(on_fire)), effect_(effect), previous_(g_fault.exchange(this)) {}

ScopedFsFault::~ScopedFsFault() { g_fault.store(previous_); }

bool ScopedFsFault::consider(FsStep step) {
  if (only_ && *only_ != step) return false;
  // Counting starts at 1: with nth 3 the third matching step fires and the fourth passes again.
  const std::size_t n = ++seen_;
  if (n != nth_) return false;
  fired_ = true;
  if (on_fire_) on_fire_(step);
  return effect_ == FaultEffect::fail;
}

}  // namespace pelko

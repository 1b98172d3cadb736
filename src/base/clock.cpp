/*
 * Keeps one optional time behind a mutex: utc_now() answers it when present and the system clock
 * otherwise, while ScopedFixedClock replaces it and later restores what it found.
 */
#include "base/clock.h"

#include <mutex>

namespace pelko {
namespace {

std::mutex& clock_mutex() {
  static std::mutex m;
  return m;
}

std::optional<UtcTime>& fixed_time() {
  static std::optional<UtcTime> t;
  return t;
}

}  // namespace

UtcTime utc_now() {
  std::lock_guard lock(clock_mutex());
  if (fixed_time()) return *fixed_time();
  return std::chrono::system_clock::now();
}

ScopedFixedClock::ScopedFixedClock(UtcTime now) {
  std::lock_guard lock(clock_mutex());
  previous_ = fixed_time();
  fixed_time() = now;
}

ScopedFixedClock::~ScopedFixedClock() {
  std::lock_guard lock(clock_mutex());
  // Puts back the value found at construction, possibly none, so nested clocks must end in reverse
  // order.
  fixed_time() = previous_;
}

void ScopedFixedClock::set(UtcTime now) {
  std::lock_guard lock(clock_mutex());
  fixed_time() = now;
}

}  // namespace pelko

// The one reading of the system clock (UTC) behind every stored time stamp.
// Tests fix or move it with a ScopedFixedClock.
#pragma once

#include <chrono>
#include <optional>

namespace pelko {

using UtcTime = std::chrono::system_clock::time_point;

UtcTime utc_now();

// While alive, utc_now() returns the time set here.
class ScopedFixedClock {
 public:
  explicit ScopedFixedClock(UtcTime now);
  ~ScopedFixedClock();
  ScopedFixedClock(const ScopedFixedClock&) = delete;
  ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

  void set(UtcTime now);

 private:
  std::optional<UtcTime> previous_;
};

}  // namespace pelko

// The backend's one source of "now". Every expiry and window is computed
// from it and passed to the database as a parameter, so tests can move time.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace pelko::server {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const { return std::chrono::system_clock::now(); }
};

// The system clock moved by an offset that tests set.
class OffsetClock : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now() + std::chrono::microseconds(offset_us_.load()); }
  void advance(std::chrono::microseconds by) { offset_us_ += by.count(); }

 private:
  std::atomic<long long> offset_us_{0};
};

// "2024-05-01T12:00:00.123456Z": a text PostgreSQL reads as timestamptz.
std::string iso_utc(TimePoint t);

}  // namespace pelko::server

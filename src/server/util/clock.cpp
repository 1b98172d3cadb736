/*
 * Writes a time point as UTC text with exactly six fraction digits, whatever the machine's time
 * zone.
 */
#include "util/clock.h"

#include <cstdio>
#include <ctime>

namespace pelko::server {

std::string iso_utc(TimePoint t) {
  using namespace std::chrono;
  const auto us = duration_cast<microseconds>(t.time_since_epoch()).count();
  auto secs = static_cast<std::time_t>(us / 1'000'000);
  long long frac = us % 1'000'000;
  // Division rounds toward zero, so times before 1970 need a borrow: -0.25 s gives 0 and -250000,
  // corrected to -1 and 750000.
  if (frac < 0) {
    frac += 1'000'000;
    --secs;
  }
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
  return text;
}

}  // namespace pelko::server

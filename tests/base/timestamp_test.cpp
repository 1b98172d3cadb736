/*
 * Tests the two UTC time formats, first on given times and then through a fixed clock with the
 * local zone set elsewhere.
 */
#include "base/timestamp.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using namespace std::chrono;

// The sum is in nanoseconds; the cast cuts it to the system clock's own unit, which may be
// coarser.
UtcTime at(sys_days day, nanoseconds in_day) {
  return time_point_cast<system_clock::duration>(day + in_day);
}

TEST(Timestamp, BothFormsTable) {
  struct Case {
    UtcTime t;
    std::string_view millis, compact;
  };
  // A time before 1970 comes out as the epoch itself: noon on 31 December 1969 gives
  // 1970-01-01T00:00:00.000Z.
  const Case cases[] = {
      // Milliseconds are truncated: no carry into the next second or day.
      {at(2024y / February / 29, 23h + 59min + 59s + 999600us), "2024-02-29T23:59:59.999Z",
       "20240229-235959"},
      {at(1970y / January / 1, 0s), "1970-01-01T00:00:00.000Z", "19700101-000000"},
      {at(1969y / December / 31, 12h), "1970-01-01T00:00:00.000Z", "19700101-000000"},
      {at(2031y / July / 4, 5h + 6min + 7s + 8ms), "2031-07-04T05:06:07.008Z", "20310704-050607"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_utc_millis(c.t), c.millis);
    EXPECT_EQ(format_utc_compact(c.t), c.compact);
  }
}

TEST(Timestamp, ReadsTheClockInUtcWhateverTheLocalZone) {
  const char* old_tz = std::getenv("TZ");
  // Copied because setenv may change what getenv's pointer refers to. Afterwards old_tz only tells
  // whether TZ was set, so that an unset one is unset again.
  const std::string saved = old_tz ? old_tz : "";
  ::setenv("TZ", "Europe/Istanbul", 1);
  ::tzset();
  // Local midnight of 1 March in Istanbul (UTC+3) is still 29 February in UTC.
  ScopedFixedClock clock(at(2024y / February / 29, 21h));
  EXPECT_EQ(utc_timestamp_millis(), "2024-02-29T21:00:00.000Z");
  EXPECT_EQ(utc_timestamp_compact(), "20240229-210000");
  clock.set(at(2024y / March / 1, 0s));
  EXPECT_EQ(utc_timestamp_compact(), "20240301-000000");
  if (old_tz) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace pelko

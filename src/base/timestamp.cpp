/*
 * Turns a UTC time point into one of two fixed-layout texts. Both formatters take their calendar
 * fields from one split function, so the clamp for early clocks and the truncation apply to both
 * forms alike. The functions without an argument read the current time and pass it on.
 */
#include "base/timestamp.h"

#include <cstdio>

namespace pelko {
namespace {

struct UtcFields {
  int year;
  unsigned month, day, hour, minute, second, millis;
};

UtcFields split(UtcTime t) {
  using namespace std::chrono;
  const auto since_epoch = t.time_since_epoch();
  // Clamping here also keeps every later field non-negative, as the casts to unsigned require.
  if (since_epoch < system_clock::duration::zero()) return {1970, 1, 1, 0, 0, 0, 0};
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  const auto in_day = t - day;
  // Rounding down at each step means nothing carries into the next field: 59.9996 seconds gives
  // second 59 and milliseconds 999, not the next minute.
  const auto secs = floor<seconds>(in_day);
  const hh_mm_ss<seconds> hms{secs};
  return {static_cast<int>(ymd.year()),
          static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day()),
          static_cast<unsigned>(hms.hours().count()),
          static_cast<unsigned>(hms.minutes().count()),
          static_cast<unsigned>(hms.seconds().count()),
          static_cast<unsigned>(floor<milliseconds>(in_day - secs).count())};
}

}  // namespace

std::string format_utc_millis(UtcTime t) {
  const UtcFields f = split(t);
  // The text needs 24 characters and a terminator for a four-digit year; snprintf bounds the write
  // in any case.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", f.year, f.month, f.day,
                f.hour, f.minute, f.second, f.millis);
  return buf;
}

std::string format_utc_compact(UtcTime t) {
  const UtcFields f = split(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u-%02u%02u%02u", f.year, f.month, f.day, f.hour,
                f.minute, f.second);
  return buf;
}

std::string utc_timestamp_millis() { return format_utc_millis(utc_now()); }

std::string utc_timestamp_compact() { return format_utc_compact(utc_now()); }

}  // namespace pelko

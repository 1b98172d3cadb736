// The two UTC time-stamp texts of stored files and file names. Both use the
// proleptic Gregorian calendar without leap seconds, so comparing two stamps
// of one form as text orders them in time. A clock before 1970 reads as 1970-01-01T00:00:00Z.
#pragma once

#include <string>

#include "base/clock.h"

namespace pelko {

// "2024-02-29T23:59:59.999Z" (24 characters): every time stamp stored in a
// file. Milliseconds are truncated, never rounded up.
std::string utc_timestamp_millis();
std::string format_utc_millis(UtcTime t);

// "20240229-235959" (15 characters): file and folder names; the first eight
// characters are the date.
std::string utc_timestamp_compact();
std::string format_utc_compact(UtcTime t);

}  // namespace pelko

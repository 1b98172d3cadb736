/*
 * Maps a rule and subject to a counter row for the current window, then compares its count with
 * the limit. Counting and merely reading share that mapping, so both look at the same row.
 */
#include "auth/rate_limiter.h"

#include "util/crypto.h"

namespace pelko::server {
namespace {

RateVerdict verdict(bool allowed, TimePoint window_end, TimePoint now) {
  if (allowed) return {};
  // Whole seconds, rounded up: a client that waits this long finds the window over.
  const auto left = std::chrono::ceil<std::chrono::seconds>(window_end - now);
  return {false, std::max(left, std::chrono::seconds(1))};
}

}  // namespace

RateLimiter::Window RateLimiter::window_of(const RateRule& rule, std::string_view subject, TimePoint now) const {
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(rule.window);
  const auto since_epoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
  // Windows are aligned to the epoch, not to the first hit: with a one-hour rule, 10:25 UTC falls
  // in 10:00 to 11:00 and a refusal waits 35 minutes.
  const TimePoint start{since_epoch - since_epoch % window};
  std::string named = std::string(rule.kind) + ":";
  named.append(subject);
  return {std::string(rule.kind) + ":" + hex(hmac_sha256(key_, named)).substr(0, 40), start, start + window};
}

RateVerdict RateLimiter::allow(pqxx::transaction_base& tx, const RateRule& rule, std::string_view subject, TimePoint now,
                               int hits) const {
  const auto w = window_of(rule, subject, now);
  const auto row = tx.exec_prepared1("rate_hit", w.bucket, iso_utc(w.start), iso_utc(w.end), hits);
  return verdict(row[0].as<int>() <= rule.limit, w.end, now);
}

RateVerdict RateLimiter::reached(pqxx::transaction_base& tx, const RateRule& rule, std::string_view subject,
                                 TimePoint now) const {
  const auto w = window_of(rule, subject, now);
  const auto rows = tx.exec_prepared("rate_read", w.bucket, iso_utc(w.start));
  // Strictly below, unlike `allow`, which compares after adding: with a limit of 5 the fifth hit
  // is allowed, and from then on this refuses.
  return verdict(rows.empty() || rows[0][0].as<int>() < rule.limit, w.end, now);
}

}  // namespace pelko::server

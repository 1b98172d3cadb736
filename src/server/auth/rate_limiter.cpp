#include "auth/rate_limiter.h"

#include "util/crypto.h"

namespace pelko::server {

bool RateLimiter::allow(pqxx::transaction_base& tx, const RateRule& rule, std::string_view subject, TimePoint now,
                        int hits) const {
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(rule.window);
  const auto since_epoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
  const TimePoint start{since_epoch - since_epoch % window};
  std::string named = std::string(rule.kind) + ":";
  named.append(subject);
  const std::string bucket = std::string(rule.kind) + ":" + hex(hmac_sha256(key_, named)).substr(0, 40);
  const auto row = tx.exec_prepared1("rate_hit", bucket, iso_utc(start), iso_utc(start + window), hits);
  return row[0].as<int>() <= rule.limit;
}

}  // namespace pelko::server

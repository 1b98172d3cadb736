// Fixed-window request counters kept in the database, so every server
// process counts together. A counter's name is a keyed hash of what it
// counts (an e-mail address, a client address): neither is stored.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <pqxx/pqxx>

#include "util/clock.h"

namespace pelko::server {

struct RateRule {
  std::string_view kind;  // "kod-adres", "kod-istemci", …
  std::chrono::seconds window;
  int limit;
};

class RateLimiter {
 public:
  explicit RateLimiter(std::string key) : key_(std::move(key)) {}
  // Counts `hits` for `subject` under `rule`; false when the window's count
  // then exceeds the limit. Hits over the limit are counted too.
  bool allow(pqxx::transaction_base& tx, const RateRule& rule, std::string_view subject, TimePoint now,
             int hits = 1) const;

 private:
  std::string key_;
};

}  // namespace pelko::server

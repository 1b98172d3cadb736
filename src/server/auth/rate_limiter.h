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

struct RateVerdict {
  bool allowed = true;
  // Until the window ends, when not allowed: how long to wait.
  std::chrono::seconds wait{0};
};

class RateLimiter {
 public:
  explicit RateLimiter(std::string key) : key_(std::move(key)) {}
  // Counts `hits` for `subject` under `rule`; not allowed when the window's
  // count then exceeds the limit. Hits over the limit are counted too.
  RateVerdict allow(pqxx::transaction_base& tx, const RateRule& rule, std::string_view subject, TimePoint now,
                    int hits = 1) const;
  // Whether `subject` has already reached the rule's limit in this window,
  // counting nothing.
  RateVerdict reached(pqxx::transaction_base& tx, const RateRule& rule, std::string_view subject, TimePoint now) const;

 private:
  struct Window {
    std::string bucket;
    TimePoint start;
    TimePoint end;
  };
  Window window_of(const RateRule& rule, std::string_view subject, TimePoint now) const;
  std::string key_;
};

}  // namespace pelko::server

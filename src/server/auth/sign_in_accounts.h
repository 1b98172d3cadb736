// Which account a live access token belongs to, as calls have found it in
// the database, so that the HTTP layer can count a request under its
// account from its head alone, before a worker looks the token up: however
// many addresses an account sends from, its requests then share one part of
// the workers. This decides only whose share a request takes; every call
// still checks its token in the database.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "util/clock.h"

namespace pelko::server {

class SignInAccounts {
 public:
  void remember(const std::string& access_token, const std::string& account, TimePoint now);
  // The account, or empty when the token was not seen (or no longer lives).
  std::string account_of(const std::string& access_token, TimePoint now) const;

 private:
  struct Known {
    std::string account;
    TimePoint until;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Known> by_token_hash_;
};

}  // namespace pelko::server

#include "auth/sign_in_accounts.h"

#include "auth/caller.h"
#include "auth/sign_in_service.h"

namespace pelko::server {
namespace {

// Enough for every sign-in of a busy hour; past it the expired go, and if
// that is not enough, all (they are learnt again at their next call).
constexpr std::size_t kMostKnown = 100'000;

}  // namespace

void SignInAccounts::remember(const std::string& access_token, const std::string& account, TimePoint now) {
  // Only the token's hash is kept, as in the database.
  const std::string key = token_hash(access_token);
  std::lock_guard lock(mutex_);
  if (by_token_hash_.size() >= kMostKnown && !by_token_hash_.contains(key)) {
    std::erase_if(by_token_hash_, [now](const auto& entry) { return entry.second.until <= now; });
    if (by_token_hash_.size() >= kMostKnown) by_token_hash_.clear();
  }
  // An access token lives no longer than this from its issue, so no longer from now.
  by_token_hash_[key] = Known{account, now + kAccessLifetime};
}

std::string SignInAccounts::account_of(const std::string& access_token, TimePoint now) const {
  const std::string key = token_hash(access_token);
  std::lock_guard lock(mutex_);
  const auto it = by_token_hash_.find(key);
  return it == by_token_hash_.end() || it->second.until <= now ? std::string() : it->second.account;
}

}  // namespace pelko::server

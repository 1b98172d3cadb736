// Sign-in by e-mail code: sending the code, verifying it (or its paste-link
// token), refreshing and revoking tokens.
//
// A code is 6 digits, kept only as a keyed hash, valid 10 minutes, used
// once and burnt after 5 wrong tries; a new code replaces the one the same
// client asked for the address earlier, while codes asked from elsewhere stay
// valid, so that a stranger asking for someone's address cannot take their
// code away (a wrong try counts against all of the address's codes). The
// mail also carries a paste link with a second secret of the same code. The account is created at its first successful verify, so
// asking for a code creates nothing, and the answer to it is the same for
// known and unknown addresses.
//
// Tokens are 32 random bytes (base64url), stored as SHA-256. Every refresh
// rotates the refresh token. Two calls of one client may refresh at once: the
// refresh token replaced less than 30 seconds ago, used again, gets a fresh
// pair and the pair issued in between is revoked; any other reuse of an old
// refresh token revokes the whole sign-in.
#pragma once

#include <string>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "auth/rate_limiter.h"
#include "auth/sign_in_accounts.h"
#include "db/db_pool.h"
#include "http/http_message.h"
#include "mail/mailer.h"
#include "settings.h"
#include "util/clock.h"

namespace pelko::server {

inline constexpr auto kCodeLifetime = std::chrono::minutes(10);
inline constexpr int kCodeTries = 5;
inline constexpr auto kAccessLifetime = std::chrono::seconds(3600);
inline constexpr auto kRefreshGrace = std::chrono::seconds(30);

class SignInService {
 public:
  SignInService(const Settings& settings, DbPool& db, const Clock& clock, Mailer& mailer, const RateLimiter& limiter,
                SignInAccounts& accounts)
      : settings_(settings), db_(db), clock_(clock), mailer_(mailer), limiter_(limiter), accounts_(accounts) {}

  http::Response send_code(const nlohmann::json& body, const std::string& client);
  http::Response verify(const nlohmann::json& body, const std::string& client);
  http::Response refresh(const nlohmann::json& body);
  http::Response logout(const std::string& access_token);

  static void prepare_statements(pqxx::connection_base& c);

 private:
  std::string mac(std::string_view purpose, std::string_view value) const;
  RateRule wrong_codes_rule() const {
    return {"kod-yanlis-gun", std::chrono::hours(24), settings_.limits.failed_code_guesses_per_address_per_day};
  }
  nlohmann::json start_sign_in(pqxx::work& tx, const std::string& email, TimePoint now) const;

  const Settings& settings_;
  DbPool& db_;
  const Clock& clock_;
  Mailer& mailer_;
  const RateLimiter& limiter_;
  SignInAccounts& accounts_;
};

// Gives open invitations to this address the user's id: run at every verify
// and refresh, so an invitee already signed in joins within the hour.
void claim_invitations(pqxx::transaction_base& tx, const std::string& user_id, const std::string& email);

}  // namespace pelko::server

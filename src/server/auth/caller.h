// Who is calling: the signed-in user behind a live access token, or nobody
// but the application (the publishable key alone).
#pragma once

#include <optional>
#include <string>

#include <pqxx/pqxx>

#include "http/http_message.h"
#include "util/clock.h"

namespace pelko::server {

struct Caller {
  std::string user_id;  // empty: the publishable key alone
  std::string email;
  std::string sign_in;
  bool signed_in() const { return !user_id.empty(); }
};

// The token after "Bearer " in Authorization, if any.
std::optional<std::string> bearer_token(const http::Request& request);

// The user of a live access token, or nothing (unknown, expired, revoked).
std::optional<Caller> caller_for_token(pqxx::transaction_base& tx, const std::string& token, TimePoint now);

// SHA-256 hex of a token: the form tokens are stored in.
std::string token_hash(const std::string& token);

}  // namespace pelko::server

// "/rest/v1/<table>": reads the query and the body, finds who calls, and
// runs the table's rule for the method in one transaction.
#pragma once

#include <string>

#include "auth/caller.h"
#include "auth/rate_limiter.h"
#include "auth/sign_in_accounts.h"
#include "db/db_pool.h"
#include "http/http_message.h"
#include "rest/table_schema.h"
#include "settings.h"
#include "util/clock.h"

namespace pelko::server {

// The caller named by the request's bearer: a user, or the application alone
// (no bearer, or the publishable key as bearer). A bearer that is neither a
// publishable key nor a live access token is refused with 401.
Caller resolve_caller(pqxx::transaction_base& tx, const http::Request& request, const Settings& settings, TimePoint now);

class RestApi {
 public:
  RestApi(const Settings& settings, DbPool& db, const Clock& clock, const RateLimiter& limiter, SignInAccounts& accounts)
      : settings_(settings), db_(db), clock_(clock), limiter_(limiter), accounts_(accounts) {}

  http::Response handle(const http::Request& request, const rest::TableSchema& table, const std::string& client);

 private:
  const Settings& settings_;
  DbPool& db_;
  const Clock& clock_;
  const RateLimiter& limiter_;
  SignInAccounts& accounts_;
};

}  // namespace pelko::server

// The backend's HTTP application: routes, the apikey check, CORS, error
// texts, and the hand-off to sign-in, REST tables and account deletion.
//
//   POST /auth/v1/otp, /auth/v1/verify, /auth/v1/token?grant_type=refresh_token, /auth/v1/logout
//   GET|POST|PATCH|DELETE /rest/v1/<table>
//   POST /rest/v1/rpc/hesabimi_sil
//   GET /giris  (the page the mail's paste link opens; consumes nothing)
#pragma once

#include <set>

#include "api/cors.h"
#include "auth/rate_limiter.h"
#include "auth/sign_in_accounts.h"
#include "auth/sign_in_service.h"
#include "db/db_pool.h"
#include "http/http_server.h"
#include "mail/mailer.h"
#include "rest/rest_api.h"
#include "rest/table_schema.h"
#include "settings.h"
#include "util/clock.h"

namespace pelko::server {

inline constexpr std::size_t kSmallBodyLimit = 16 * 1024;  // sign-in calls and error reports

class BackendApp : public http::Application {
 public:
  BackendApp(const Settings& settings, DbPool& db, const Clock& clock, Mailer& mailer);

  http::HeadVerdict check_head(const http::Request& head) override;
  http::Authorization authorize(const http::Request& head) override;
  http::Response handle(http::Request& request) override;
  http::Response refusal(int status, const http::Request* head) override;

  // Session settings (time zone, time limits) and prepared statements of
  // every new database connection.
  static void prepare_connection(pqxx::connection_base& c, const Settings& settings);

 private:
  enum class Route { none, link_page, otp, verify, token, logout, table, delete_account };
  struct Routed {
    Route route = Route::none;
    const rest::TableSchema* table = nullptr;
    bool method_allowed = false;
    const char* allow = "";  // the route's methods, for a 405's Allow
  };
  Routed route_of(const http::Request& request) const;
  http::Response dispatch(const Routed& routed, http::Request& request);
  http::Response decorated(const http::Request* request, http::Response response) const;

  const Settings& settings_;
  DbPool& db_;
  const Clock& clock_;
  Cors cors_;
  RateLimiter limiter_;
  SignInAccounts accounts_;
  SignInService sign_in_;
  RestApi rest_;
};

}  // namespace pelko::server

/*
 * Takes a request from its head to its answer. check_head() settles what the head alone can
 * decide: preflight, the link page, unknown paths, wrong methods, the apikey header and a missing
 * sign-in. authorize() resolves the caller before the body where the verdict asks for it, and
 * handle() runs the route and turns exceptions into responses. handle() does not check the method
 * or the apikey again, so it depends on check_head() having passed the request. accounts_ links
 * the steps: authorize() remembers a token's account, and check_head() looks it up for later
 * requests.
 */
#include "api/backend_app.h"

#include <algorithm>
#include <cstdio>

#include "account/account_deletion.h"
#include "api/api_error.h"
#include "api/json_body.h"
#include "api/publishable_key.h"
#include "http/client_address.h"
#include "mail/sign_in_mail.h"

namespace pelko::server {
namespace {

constexpr std::string_view kRestPrefix = "/rest/v1/";

nlohmann::json json_body_or_400(const http::Request& request) {
  auto body = parse_json_body(request.body);
  if (!body) throw_bad_request("İstek gövdesi geçerli bir JSON değil.");
  return std::move(*body);
}

// Compares whole pairs between ampersands, without percent-decoding. In
// "a=1&grant_type=refresh_token" the first pass sees a=1, start moves to 4 and the second pass
// matches; a longer value such as refresh_tokens does not.
bool asks_refresh_grant(const std::string& query) {
  std::size_t start = 0;
  for (;;) {
    const auto amp = query.find('&', start);
    if (query.substr(start, amp == std::string::npos ? std::string::npos : amp - start) == "grant_type=refresh_token") {
      return true;
    }
    if (amp == std::string::npos) return false;
    start = amp + 1;
  }
}

// A statement PostgreSQL cancelled at its time limit, or one that waited
// too long for a lock: the database is busy or stalled, not broken.
bool timed_out(const pqxx::sql_error& e) { return e.sqlstate() == "57014" || e.sqlstate() == "55P03"; }

void log_internal(const http::Request& request, const char* what) {
  // Only the kind of failure and the path: no query (it names ids and
  // addresses), no SQL, no values.
  std::fprintf(stderr, "pelko-server: internal failure (%s) on %s %s\n", what, request.method.c_str(),
               request.path.c_str());
}

http::Response link_page() {
  http::Response page;
  page.content_type = "text/plain; charset=utf-8";
  page.body = sign_in_link_page();
  return page;
}

}  // namespace

BackendApp::BackendApp(const Settings& settings, DbPool& db, const Clock& clock, Mailer& mailer)
    : settings_(settings),
      db_(db),
      clock_(clock),
      cors_(settings.app_origins),
      limiter_(settings.code_key),
      sign_in_(settings, db, clock, mailer, limiter_, accounts_),
      rest_(settings, db, clock, limiter_, accounts_) {}

void BackendApp::prepare_connection(pqxx::connection_base& c, const Settings& settings) {
  {
    // SET outside a transaction block lasts for the whole session. The inner scope ends this
    // object before prepare_statements() gets the connection, as libpqxx allows one open
    // transaction object on a connection at a time.
    pqxx::nontransaction session(c);
    session.exec("SET TIME ZONE 'UTC'");
    // PostgreSQL reads a bare number here as milliseconds.
    session.exec("SET statement_timeout = " + std::to_string(settings.statement_timeout.count()));
    session.exec("SET lock_timeout = " + std::to_string(settings.lock_timeout.count()));
  }
  SignInService::prepare_statements(c);
}

BackendApp::Routed BackendApp::route_of(const http::Request& r) const {
  const std::string& path = r.path;
  auto post_only = [&](Route route) { return Routed{route, nullptr, r.method == "POST", "POST, OPTIONS"}; };
  if (path == "/giris") return {Route::link_page, nullptr, r.method == "GET", "GET, HEAD, OPTIONS"};
  if (path == "/auth/v1/otp") return post_only(Route::otp);
  if (path == "/auth/v1/verify") return post_only(Route::verify);
  if (path == "/auth/v1/token") return post_only(Route::token);
  if (path == "/auth/v1/logout") return post_only(Route::logout);
  // Must come before the prefix test, which this path also meets: there rpc/hesabimi_sil would be
  // looked up as a table name.
  if (path == "/rest/v1/rpc/hesabimi_sil") return post_only(Route::delete_account);
  if (path.rfind(kRestPrefix, 0) == 0) {
    if (const auto* table = rest::find_table(std::string_view(path).substr(kRestPrefix.size()))) {
      const bool known = r.method == "GET" || r.method == "POST" || r.method == "PATCH" || r.method == "DELETE";
      return {Route::table, table, known, "GET, HEAD, POST, PATCH, DELETE, OPTIONS"};
    }
  }
  return {};
}

// A null request skips the CORS step; check_head() passes null for a preflight, whose answer cors_
// has built itself.
http::Response BackendApp::decorated(const http::Request* request, http::Response response) const {
  if (request != nullptr) cors_.decorate(*request, response);
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  // Every 503 and 429 says when to come back; a limit that knows its own
  // wait (a sign-in limit's window) has said it already.
  const bool says_when = std::any_of(response.headers.begin(), response.headers.end(),
                                     [](const auto& h) { return h.first == "Retry-After"; });
  if ((response.status == 503 || response.status == 429) && !says_when) {
    response.set_header("Retry-After", std::to_string(settings_.http.retry_after_seconds));
  }
  return response;
}

http::HeadVerdict BackendApp::check_head(const http::Request& head) {
  http::HeadVerdict verdict;
  // Tested before routing, so a preflight is answered for any path and without an apikey.
  if (head.method == "OPTIONS") {
    verdict.refusal = decorated(nullptr, cors_.preflight(head));
    return verdict;
  }
  const auto routed = route_of(head);
  if (routed.route == Route::link_page && routed.method_allowed) {
    // Needs nothing but the head: answered at once, never waiting for a
    // worker that may be waiting for the database.
    verdict.refusal = decorated(&head, link_page());
  } else if (routed.route == Route::none) {
    verdict.refusal = refusal(404, &head);
  } else if (!routed.method_allowed) {
    verdict.refusal = refusal(405, &head);
    verdict.refusal->set_header("Allow", routed.allow);
  } else if (routed.route != Route::link_page) {
    const std::string* key = head.headers.find("apikey");
    // A repeated apikey header is refused even when the first value is valid, so the outcome does
    // not depend on which copy is read.
    if (key == nullptr || head.headers.count("apikey") != 1 || !is_publishable_key(settings_.publishable_keys, *key)) {
      verdict.refusal = decorated(&head, error_response(401, "apikey_gecersiz", "Uygulama anahtarı geçersiz."));
    }
  }
  const bool report = routed.route == Route::table && routed.table->name == std::string_view("hata_raporlari");
  const bool small = routed.route != Route::table || report;
  // Table calls other than hata_raporlari get SIZE_MAX, so this check sets no limit of its own for
  // them; sign-in calls and unknown paths get kSmallBodyLimit.
  verdict.body_limit = small ? kSmallBodyLimit : SIZE_MAX;
  // A call that needs a sign-in is refused without one before its body is
  // read, and the sign-in itself is looked up before the body comes.
  const bool needs_sign_in = (routed.route == Route::table && !report) || routed.route == Route::delete_account ||
                             routed.route == Route::logout;
  if (!verdict.refusal && needs_sign_in) {
    const auto token = bearer_token(head);
    // The publishable key sent as a bearer token names no user, so it counts as no sign-in.
    if (!token || is_publishable_key(settings_.publishable_keys, *token)) {
      verdict.refusal = decorated(&head, error_response(401, "oturum_gerekli", texts::kSignInNeeded));
    }
    // A logout goes on without the early lookup; dispatch() reads its token itself.
    verdict.authorize_before_body = routed.route != Route::logout;
    // Its request waits for a worker in its account's line, wherever it comes from.
    if (token) verdict.account = accounts_.account_of(*token, clock_.now());
  }
  return verdict;
}

// Gives either a refusal or the user id without one. Failures derived from std::exception become
// responses here, because the catch clauses in handle() do not cover this earlier step.
http::Authorization BackendApp::authorize(const http::Request& head) {
  try {
    const auto now = clock_.now();
    const Caller caller =
        db_.autocommit([&](pqxx::nontransaction& tx) { return resolve_caller(tx, head, settings_, now); });
    if (caller.signed_in()) accounts_.remember(*bearer_token(head), caller.user_id, now);
    // The body is counted under its account, from whichever address it comes.
    return {std::nullopt, caller.user_id};
  } catch (const ApiError& e) {
    return {decorated(&head, error_response(e)), {}};
  } catch (const DbUnavailable&) {
    return {decorated(&head, status_response(503)), {}};
  } catch (const pqxx::sql_error& e) {
    // A timeout is told as 503, so that the client may come back, and is not logged as an internal
    // failure.
    if (timed_out(e)) return {decorated(&head, status_response(503)), {}};
    log_internal(head, e.sqlstate().empty() ? "sql" : e.sqlstate().c_str());
    return {decorated(&head, status_response(500)), {}};
  } catch (const std::exception&) {
    log_internal(head, "exception");
    return {decorated(&head, status_response(500)), {}};
  }
}

http::Response BackendApp::refusal(int status, const http::Request* head) {
  return decorated(head, status_response(status));
}

http::Response BackendApp::dispatch(const Routed& routed, http::Request& request) {
  // Rate limits count a client by its network, as the HTTP layer does.
  const std::string client = http::client_network(request.client_address);
  switch (routed.route) {
    case Route::link_page:
      return link_page();
    case Route::otp:
      return sign_in_.send_code(json_body_or_400(request), client);
    case Route::verify:
      return sign_in_.verify(json_body_or_400(request), client);
    case Route::token:
      // The grant type is checked before the body is parsed, so a wrong one is refused whatever
      // the body holds.
      if (!asks_refresh_grant(request.query)) throw_bad_request("Yalnız grant_type=refresh_token desteklenir.");
      return sign_in_.refresh(json_body_or_400(request));
    case Route::logout: {
      const auto token = bearer_token(request);
      if (!token) throw ApiError(401, "oturum_gerekli", texts::kSignInNeeded);
      return sign_in_.logout(*token);
    }
    case Route::table:
      return rest_.handle(request, *routed.table, client);
    case Route::delete_account: {
      // The body may be left out; if sent, it must be a JSON object, so {} passes and [] gives
      // 400.
      if (!request.body.empty()) {
        const auto body = json_body_or_400(request);
        if (!body.is_object()) throw_bad_request("Gövde boş bir nesne olmalı.");
      }
      const auto now = clock_.now();
      return db_.transact([&](pqxx::work& tx) {
        // Resolved inside the deleting transaction, so the sign-in check and the deletion stand or
        // fall together; a throw here rolls back with nothing deleted.
        const Caller caller = resolve_caller(tx, request, settings_, now);
        if (!caller.signed_in()) throw ApiError(401, "oturum_gerekli", texts::kSignInNeeded);
        return delete_account(tx, caller, now);
      });
    }
    case Route::none:
      break;
  }
  return status_response(404);
}

http::Response BackendApp::handle(http::Request& request) {
  const auto routed = route_of(request);
  http::Response response;
  // The clauses go from the narrow type to the wide one: unique_violation and
  // foreign_key_violation derive from integrity_constraint_violation, and that from sql_error.
  // With a wider one first, a duplicate would be answered 400 or 500 instead of 409.
  try {
    response = dispatch(routed, request);
  } catch (const ApiError& e) {
    response = error_response(e);
  } catch (const DbUnavailable&) {
    response = status_response(503);
  } catch (const pqxx::unique_violation&) {
    response = error_response(409, "cakisma", "Bu kayıt zaten var.");
  } catch (const pqxx::foreign_key_violation&) {
    response = error_response(409, "cakisma", "Bağlı olduğu kayıt artık yok.");
  } catch (const pqxx::integrity_constraint_violation&) {
    // What is left for this clause, such as a failed CHECK or a null in a NOT NULL column, is put
    // down to the values in the request.
    response = error_response(400, "gecersiz_istek", texts::kBadRequest);
  } catch (const pqxx::sql_error& e) {
    if (timed_out(e)) {
      response = status_response(503);
    } else {
      log_internal(request, e.sqlstate().empty() ? "sql" : e.sqlstate().c_str());
      response = status_response(500);
    }
  } catch (const std::exception&) {
    log_internal(request, "exception");
    response = status_response(500);
  }
  // Done after the catch clauses so that error answers get the CORS step and the no-store header
  // too; without CORS headers a browser hides a cross-origin answer from the app.
  return decorated(&request, std::move(response));
}

}  // namespace pelko::server

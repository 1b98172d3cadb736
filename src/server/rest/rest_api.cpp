/*
 * Answers one REST request by choosing the table's operation for the method and running it with
 * the resolved caller. The query, the Prefer values, the rule and the body are checked before the
 * database is used, so a malformed request costs no connection. The token is then looked up
 * through the same tx that the operation gets.
 */
#include "rest/rest_api.h"

#include "api/api_error.h"
#include "api/json_body.h"
#include "api/publishable_key.h"
#include "rest/rest_call.h"

namespace pelko::server {

Caller resolve_caller(pqxx::transaction_base& tx, const http::Request& request, const Settings& settings, TimePoint now) {
  const auto bearer = bearer_token(request);
  if (!bearer || is_publishable_key(settings.publishable_keys, *bearer)) return {};
  auto caller = caller_for_token(tx, *bearer, now);
  // Not "token expired/invalid": the client would show that as a wrong code.
  if (!caller) throw ApiError(401, "oturum_gecersiz", texts::kSessionInvalid);
  return *caller;
}

http::Response RestApi::handle(const http::Request& request, const rest::TableSchema& table, const std::string& client) {
  const auto query = rest::parse_query(request.query);
  std::vector<std::string> prefer_values;
  for (const auto& h : request.headers.all()) {
    if (h.name == "prefer") prefer_values.push_back(h.value);
  }
  const auto prefer = rest::parse_prefer(prefer_values);

  const auto& rules = rest::rules_for(table);
  // Stays null for an unknown method as well as for one the table has no rule for; both are
  // refused.
  rest::Operation operation = nullptr;
  if (request.method == "GET") operation = rules.get;
  if (request.method == "POST") operation = rules.post;
  if (request.method == "PATCH") operation = rules.patch;
  if (request.method == "DELETE") operation = rules.remove;
  if (operation == nullptr) throw_forbidden();

  nlohmann::json body;
  if (request.method == "POST" || request.method == "PATCH") {
    auto parsed = parse_json_body(request.body);
    if (!parsed) throw_bad_request("İstek gövdesi geçerli bir JSON değil.");
    body = std::move(*parsed);
  }
  // The string_view makes this a comparison of text, not of pointers. This one table also takes
  // calls without a signed-in user.
  const bool open_to_application = table.name == std::string_view("hata_raporlari");

  // Read once, so that the token check and the operation judge expiry by the same moment.
  const auto now = clock_.now();
  auto run = [&](pqxx::transaction_base& tx) {
    const Caller caller = resolve_caller(tx, request, settings_, now);
    if (!caller.signed_in() && !open_to_application) throw ApiError(401, "oturum_gerekli", texts::kSignInNeeded);
    if (caller.signed_in()) accounts_.remember(*bearer_token(request), caller.user_id, now);
    rest::RestCall call{tx, caller, now, table, query, prefer, body, client, settings_, limiter_};
    return operation(call);
  };
  if (request.method == "GET") return db_.autocommit(run);
  return db_.transact(run);
}

}  // namespace pelko::server

// One call on a REST table, inside its transaction, and the pieces the
// tables' rules share.
#pragma once

#include <string>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "auth/caller.h"
#include "auth/rate_limiter.h"
#include "http/http_message.h"
#include "rest/query.h"
#include "rest/sql.h"
#include "rest/table_schema.h"
#include "settings.h"
#include "util/clock.h"

namespace pelko::server::rest {

struct RestCall {
  // A transaction for a write; for a read, which is one statement, the
  // statements run on their own (a transaction would cost two more round
  // trips to the database).
  pqxx::transaction_base& tx;
  const Caller& caller;
  TimePoint now;
  const TableSchema& table;
  const Query& query;
  const Prefer& prefer;
  const nlohmann::json& body;  // null for GET and DELETE
  const std::string& client;
  const Settings& settings;
  const RateLimiter& limiter;
};

using Operation = http::Response (*)(RestCall&);

// What each table allows; a missing operation is refused with 403 for everyone.
struct TableRules {
  Operation get = nullptr;
  Operation post = nullptr;
  Operation patch = nullptr;
  Operation remove = nullptr;
};

const TableRules& rules_for(const TableSchema& table);

TableRules profile_rules();
TableRules recovery_rules();
TableRules unit_rules();
TableRules membership_rules();
TableRules record_rules();
TableRules pairing_rules();
TableRules report_rules();

// ---- shared pieces -------------------------------------------------------

// 200 with a JSON array text.
http::Response rows_response(int status, std::string json_array);
// 201: the rows for return=representation, else nothing.
http::Response created(const RestCall& call, std::string json_array);
http::Response no_content();

// GET: the query's columns, filters, order and limit, within `access` (a
// condition over placeholders already in `params`).
http::Response read_rows(RestCall& call, const std::string& access, SqlParams& params);

// PATCH and DELETE act only through filters.
void require_filters(const RestCall& call);
// A table that allows no upsert refuses on_conflict and merge-duplicates.
void refuse_upsert(const RestCall& call);

// A text of at most `max` characters made of base64url characters and dots,
// starting with "v1." (the clients' sealed texts).
bool sealed_text(const nlohmann::json& value, std::size_t max);

// Whether the caller holds the "sahip" role in the unit.
bool is_owner(RestCall& call, const std::string& unit);

}  // namespace pelko::server::rest

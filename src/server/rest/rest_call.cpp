/*
 * Maps each table to its rules and holds the responses, checks and the read that those rules
 * share. A rule for GET supplies an access condition and its parameters, and read_rows joins them
 * with the client's query into one statement. The helpers that refuse do so by throwing, so a rule
 * calls them before it writes.
 */
#include "rest/rest_call.h"

#include <algorithm>

#include "api/api_error.h"

namespace pelko::server::rest {

// Each static is built once, on first use, and lives until the program ends, so the returned
// reference stays valid. An unknown name gets rules without operations, which RestApi::handle
// refuses.
const TableRules& rules_for(const TableSchema& table) {
  static const TableRules profiles = profile_rules();
  static const TableRules recovery = recovery_rules();
  static const TableRules units = unit_rules();
  static const TableRules memberships = membership_rules();
  static const TableRules records = record_rules();
  static const TableRules pairings = pairing_rules();
  static const TableRules reports = report_rules();
  static const TableRules none;
  const std::string_view name = table.name;
  if (name == "profiller") return profiles;
  if (name == "profil_kurtarma") return recovery;
  if (name == "birimler") return units;
  if (name == "uyelikler") return memberships;
  if (name == "kayitlar") return records;
  if (name == "eslestirmeler") return pairings;
  if (name == "hata_raporlari") return reports;
  return none;
}

http::Response rows_response(int status, std::string json_array) {
  http::Response r;
  r.status = status;
  r.content_type = "application/json; charset=utf-8";
  r.body = std::move(json_array);
  return r;
}

http::Response created(const RestCall& call, std::string json_array) {
  if (call.prefer.representation) return rows_response(201, std::move(json_array));
  http::Response r;
  r.status = 201;
  return r;
}

http::Response no_content() {
  http::Response r;
  r.status = 204;
  return r;
}

http::Response read_rows(RestCall& call, const std::string& access, SqlParams& params) {
  const auto columns = selected_columns(call.table, call.query.select);
  // The parentheses keep an OR inside `access` from binding loosely: without them "a OR b AND
  // filter" would let rows through on a alone. `params` already holds the values of `access`, so
  // where_sql numbers its placeholders after them.
  std::string sql = "SELECT " + json_ready_select_sql(columns) + " FROM " + call.table.name + " WHERE (" + access +
                    ") AND " + where_sql(call.table, call.query.filters, params) + order_sql(call.table, call.query.order);
  // A read is held to a number of rows, so that no answer is larger than
  // that many of the largest rows; one without a limit that would return
  // more is refused rather than cut short, since its client would take the
  // part for the whole.
  const long long cap = call.settings.max_rows_per_read;
  if (call.query.limit && *call.query.limit > cap) {
    throw_bad_request("Bir okumada en çok " + std::to_string(cap) + " satır istenebilir.");
  }
  // One row beyond the cap is fetched to detect an overflow: with a cap of 500, an unlimited read
  // asks for 501, and getting 501 means there is more.
  sql += " LIMIT " + std::to_string(call.query.limit ? *call.query.limit : cap + 1);
  const auto rows = params.exec(call.tx, sql);
  if (rows.size() > static_cast<std::size_t>(cap)) {
    throw_bad_request("Okuma " + std::to_string(cap) + " satırdan fazlasını getirirdi; limit ile sayfa sayfa oku.");
  }
  return rows_response(200, json_rows(rows, columns));
}

void require_filters(const RestCall& call) {
  if (call.query.filters.empty()) throw_bad_request("Değiştirme ve silme bir süzgeç ister.");
}

void refuse_upsert(const RestCall& call) {
  if (call.query.on_conflict || call.prefer.merge_duplicates) {
    throw_bad_request(std::string("Bu tabloda ekle-güncelle yok: ") + call.table.name);
  }
}

// Only ASCII passes, so bytes and characters are the same count. The bare prefix "v1." passes too.
bool sealed_text(const nlohmann::json& value, std::size_t max) {
  if (!value.is_string()) return false;
  const auto& s = value.get_ref<const std::string&>();
  return s.size() <= max && s.rfind("v1.", 0) == 0 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
         });
}

// The cast makes PostgreSQL raise an error for a unit that is no uuid, so callers check client
// input first.
bool is_owner(RestCall& call, const std::string& unit) {
  return !call.tx
              .exec_params("SELECT 1 FROM uyelikler WHERE birim = $1::uuid AND kullanici = $2::uuid AND rol = 'sahip'",
                           unit, call.caller.user_id)
              .empty();
}

}  // namespace pelko::server::rest

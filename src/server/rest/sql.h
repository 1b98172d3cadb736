// Building SQL for the REST tables: identifiers only from the fixed column
// lists, every value a bound parameter of a checked type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "rest/query.h"
#include "rest/table_schema.h"

namespace pelko::server::rest {

class SqlParams {
 public:
  // Adds a value (nothing: SQL null) and gives its placeholder, "$n".
  std::string add(std::optional<std::string> value);
  pqxx::result exec(pqxx::transaction_base& tx, const std::string& sql) const;

 private:
  std::vector<std::optional<std::string>> values_;
};

// "::uuid", "::int", … for a placeholder of that type.
const char* cast_of(ColumnType type);

// A filter value checked against its column's type (400 otherwise).
std::string checked_value(const Column& column, const std::string& value);

// A JSON value for a column, as the text of a parameter; nothing for null.
// A value of the wrong JSON type is refused with 400.
std::optional<std::string> json_value(const Column& column, const nlohmann::json& value);

// A PostgreSQL array literal of texts: {"a","b\"c"}.
std::string array_literal(const std::vector<std::string>& values);

// The filters as one condition ("true" when there are none).
std::string where_sql(const TableSchema& table, const std::vector<Filter>& filters, SqlParams& params);
// The select list; every name checked.
std::string select_sql(const TableSchema& table, const std::vector<std::string>& select);
// " ORDER BY …" or "".
std::string order_sql(const TableSchema& table, const std::vector<Order>& order);
// A read's columns, every name checked: the select list's, or all of the table's.
std::vector<const Column*> selected_columns(const TableSchema& table, const std::vector<std::string>& select);
// The select list that `json_rows` reads: each column as the text it turns into JSON from.
std::string json_ready_select_sql(const std::vector<const Column*>& columns);
// The rows of a query made with `json_ready_select_sql` as one JSON array
// text, the columns in their order. Built here rather than by PostgreSQL's
// json_agg, which spends most of a large page's time on escaping.
std::string json_rows(const pqxx::result& rows, const std::vector<const Column*>& columns);

// Wraps an INSERT/UPDATE/DELETE … RETURNING so that PostgreSQL returns the
// written rows as one JSON array text (column 0) and their count (column 1).
std::string json_written_sql(const std::string& statement);

// The body's rows: one object or an array of objects, every row naming the
// same columns, each one of `allowed`. Refused with 400 otherwise.
std::vector<nlohmann::json> body_rows(const nlohmann::json& body, const std::vector<std::string>& allowed);

bool is_uuid(const std::string& text);

}  // namespace pelko::server::rest

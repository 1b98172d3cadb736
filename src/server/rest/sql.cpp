/*
 * Builds the parts of the SQL statements and turns rows into JSON and JSON into parameters. Names
 * reach the SQL through the table's column list, and filter values go into a shared SqlParams,
 * whose placeholders are written into the text. For a read, selected_columns fixes a list of
 * columns that json_ready_select_sql and json_rows must both receive, because the result is read
 * by position. Writes use body_rows and json_value for input and json_written_sql for the returned
 * rows.
 */
#include "rest/sql.h"

#include <algorithm>
#include <climits>
#include <set>

#include "api/api_error.h"

namespace pelko::server::rest {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The sign does not count as a digit; a lone "-" fails because all_digits refuses an empty text.
bool integer_text(const std::string& s, std::size_t max_digits) {
  const std::string_view digits = !s.empty() && s[0] == '-' ? std::string_view(s).substr(1) : std::string_view(s);
  return all_digits(digits) && digits.size() <= max_digits;
}

[[noreturn]] void wrong_value(const Column& column) {
  throw_bad_request(std::string("Değer sütunun türüne uymuyor: ") + column.name);
}

std::string lower_case(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Callers put the returned column's name into the SQL, not the client's text, which serves only
// for the lookup.
const Column& known_column(const TableSchema& table, const std::string& name) {
  const Column* c = table.column(name);
  if (c == nullptr) throw_bad_request("Sütun tanınmadı: " + name);
  return *c;
}

}  // namespace

// The number is the size after the push, so the first value is "$1". Placeholders must be used
// with the same SqlParams that gave them.
std::string SqlParams::add(std::optional<std::string> value) {
  values_.push_back(std::move(value));
  // Appended rather than as "$" + number: GCC 12 at -O3 inlines that prepend
  // and then warns about an overlapping copy that cannot happen (a false
  // -Wrestrict).
  std::string placeholder = "$";
  placeholder.append(std::to_string(values_.size()));
  return placeholder;
}

pqxx::result SqlParams::exec(pqxx::transaction_base& tx, const std::string& sql) const {
  std::vector<const char*> pointers;
  pointers.reserve(values_.size());
  // A null pointer stands for SQL null. The others point into values_, which does not change
  // before the call below ends.
  for (const auto& v : values_) pointers.push_back(v ? v->c_str() : nullptr);
  return tx.exec_params(sql, pqxx::prepare::make_dynamic_params(pointers));
}

// Accepts only the 36-character form with dashes after 8, 12, 16 and 20 hex digits, without
// braces.
bool is_uuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

// Parameters are sent as text, so the cast gives each its column's type. where_sql adds "[]" to it
// for arrays.
const char* cast_of(ColumnType type) {
  switch (type) {
    case ColumnType::uuid: return "::uuid";
    case ColumnType::integer: return "::int";
    case ColumnType::bigint: return "::bigint";
    case ColumnType::boolean: return "::boolean";
    case ColumnType::timestamp: return "::timestamptz";
    case ColumnType::text: break;
  }
  return "::text";
}

std::string checked_value(const Column& column, const std::string& value) {
  switch (column.type) {
    case ColumnType::uuid:
      if (!is_uuid(value)) wrong_value(column);
      // One spelling for each id, whatever case the client sent.
      return lower_case(value);
    case ColumnType::integer:
      // Nine digits reach at most 999999999, which fits an int, so the cast in PostgreSQL cannot
      // overflow. The 18 digits below do the same for bigint.
      if (!integer_text(value, 9)) wrong_value(column);
      return value;
    case ColumnType::bigint:
      if (!integer_text(value, 18)) wrong_value(column);
      return value;
    case ColumnType::boolean:
      if (value != "true" && value != "false") wrong_value(column);
      return value;
    case ColumnType::timestamp:
      // Only comparisons with a value come here; is.null and not.is.null still work on a time
      // stamp, since where_sql does not check a value for them.
      throw_bad_request(std::string("Bu sütunla süzülemez: ") + column.name);
    case ColumnType::text:
      break;
  }
  return value;
}

std::optional<std::string> json_value(const Column& column, const nlohmann::json& value) {
  // Null passes for every type, time stamps included; whether a column may be null is not decided
  // here.
  if (value.is_null()) return std::nullopt;
  switch (column.type) {
    case ColumnType::uuid:
      if (!value.is_string() || !is_uuid(value.get<std::string>())) wrong_value(column);
      return lower_case(value.get<std::string>());
    case ColumnType::text:
      if (!value.is_string()) wrong_value(column);
      return value.get<std::string>();
    case ColumnType::integer: {
      // A number written as 1.0 is parsed as floating point and refused.
      if (!value.is_number_integer()) wrong_value(column);
      const auto n = value.get<long long>();
      if (n < INT_MIN || n > INT_MAX) wrong_value(column);
      return std::to_string(n);
    }
    case ColumnType::bigint:
      if (!value.is_number_integer()) wrong_value(column);
      return std::to_string(value.get<long long>());
    case ColumnType::boolean:
      if (!value.is_boolean()) wrong_value(column);
      return value.get<bool>() ? "true" : "false";
    case ColumnType::timestamp:
      break;
  }
  // Reached for any non-null time stamp, so clients cannot set one through the body.
  wrong_value(column);
}

// Quoting every element keeps commas, braces, empty texts and the word NULL as plain text. The
// values a,b and NULL become {"a,b","NULL"}.
std::string array_literal(const std::vector<std::string>& values) {
  std::string out = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (char c : values[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

// Appends to `params` in filter order. If it already holds one value, eq on a bigint column n with
// "5" gives "n = $2::bigint".
std::string where_sql(const TableSchema& table, const std::vector<Filter>& filters, SqlParams& params) {
  std::string sql;
  for (const auto& f : filters) {
    const Column& c = known_column(table, f.column);
    if (!sql.empty()) sql += " AND ";
    const std::string name = c.name;
    switch (f.op) {
      case Op::eq:
        sql += name + " = " + params.add(checked_value(c, f.values[0])) + cast_of(c.type);
        break;
      case Op::gt:
        sql += name + " > " + params.add(checked_value(c, f.values[0])) + cast_of(c.type);
        break;
      case Op::in: {
        std::vector<std::string> checked;
        for (const auto& v : f.values) checked.push_back(checked_value(c, v));
        // The whole list is one array parameter, so its length does not change the number of
        // placeholders.
        sql += name + " = ANY(" + params.add(array_literal(checked)) + cast_of(c.type) + "[])";
        break;
      }
      case Op::is_null:
        sql += name + " IS NULL";
        break;
      case Op::not_null:
        sql += name + " IS NOT NULL";
        break;
    }
  }
  // A condition is returned even without filters, so that callers can write it straight after AND.
  return sql.empty() ? "true" : sql;
}

std::string select_sql(const TableSchema& table, const std::vector<std::string>& select) {
  std::string sql;
  if (select.empty()) {
    for (const auto& c : table.columns) sql += (sql.empty() ? "" : ", ") + std::string(c.name);
    return sql;
  }
  for (const auto& name : select) sql += (sql.empty() ? "" : ", ") + std::string(known_column(table, name).name);
  return sql;
}

// Earlier items take precedence in sorting, so the client's order is kept.
std::string order_sql(const TableSchema& table, const std::vector<Order>& order) {
  std::string sql;
  for (const auto& o : order) {
    sql += sql.empty() ? " ORDER BY " : ", ";
    sql += known_column(table, o.column).name;
    sql += o.descending ? " DESC" : " ASC";
  }
  return sql;
}

// The pointers lead into the table's own columns and must not outlive it. A name given twice
// appears twice.
std::vector<const Column*> selected_columns(const TableSchema& table, const std::vector<std::string>& select) {
  std::vector<const Column*> out;
  if (select.empty()) {
    for (const auto& c : table.columns) out.push_back(&c);
  } else {
    for (const auto& name : select) out.push_back(&known_column(table, name));
  }
  return out;
}

// For a text column a and a time stamp t this gives "a::text AS j0, to_json(t)::text AS j1".
std::string json_ready_select_sql(const std::vector<const Column*>& columns) {
  std::string sql;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const Column* c = columns[i];
    if (i > 0) sql += ", ";
    // A time stamp in the form clients read from JSON; every other column as its text.
    if (c->type == ColumnType::timestamp) {
      sql.append("to_json(").append(c->name).append(")::text");
    } else {
      sql.append(c->name).append("::text");
    }
    // Named apart from the column: ORDER BY must sort by the column, not by its text.
    sql.append(" AS j").append(std::to_string(i));
  }
  return sql;
}

namespace {

// The parameter is unsigned so that UTF-8 bytes from 0x80 up are not negative and do not count as
// control characters; they are copied unchanged.
bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Most texts (sealed records, ids) need no escape at all: copy runs whole.
    std::size_t run = i;
    while (run < text.size() && !needs_escape(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    // The last run ended at the end of the text, so there is no character left to escape.
    if (run == text.size()) break;
    const auto c = static_cast<unsigned char>(text[run]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
    i = run + 1;
  }
  out += '"';
}

}  // namespace

std::string json_rows(const pqxx::result& rows, const std::vector<const Column*>& columns) {
  std::size_t names = 0;
  // The 6 covers two quotes around the name, two around a text value, the colon and the comma. The
  // 3 below covers the braces and the comma between rows.
  for (const Column* c : columns) names += std::char_traits<char>::length(c->name) + 6;
  std::size_t values = 0;
  for (const auto& row : rows) {
    for (const auto& field : row) values += field.size();
  }
  std::string out = "[";
  // Escapes aside, the text's size is known: one allocation, no regrowth.
  out.reserve(2 + rows.size() * (names + 3) + values);
  for (const auto& row : rows) {
    // Only the opening bracket is there before the first row, so a longer text means a comma is
    // due.
    out += out.size() > 1 ? ",{" : "{";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) out += ',';
      append_json_string(out, columns[i]->name);
      out += ':';
      // Fields are found by position, not by name, so `columns` must be the list the select was
      // built from.
      const auto field = row[static_cast<pqxx::row::size_type>(i)];
      if (field.is_null()) {
        out += "null";
        continue;
      }
      const std::string_view text(field.c_str(), field.size());
      switch (columns[i]->type) {
        case ColumnType::integer:
        case ColumnType::bigint:
        case ColumnType::timestamp:  // already JSON
          // Integers are valid JSON as they are, and to_json has already quoted the time stamp;
          // quoting again would break it.
          out += text;
          break;
        case ColumnType::boolean:  // boolean::text is "true" or "false"
          out += text == "true" ? "true" : "false";
          break;
        case ColumnType::uuid:
        case ColumnType::text:
          append_json_string(out, text);
          break;
      }
    }
    out += '}';
  }
  out += ']';  // not `out + "]"`: that copies the whole page once more
  return out;
}

// The statement needs a RETURNING clause, since w takes its columns from it. json_agg over no rows
// is null, which coalesce turns into an empty array; the count tells callers that nothing was
// written.
std::string json_written_sql(const std::string& statement) {
  return "WITH w AS (" + statement + ") SELECT coalesce(json_agg(w), '[]'::json)::text, count(*) FROM w";
}

// An empty array gives no rows and no error, and an empty object gives a row without columns, so
// callers must be ready for both.
std::vector<nlohmann::json> body_rows(const nlohmann::json& body, const std::vector<std::string>& allowed) {
  std::vector<nlohmann::json> rows;
  if (body.is_object()) {
    rows.push_back(body);
  } else if (body.is_array()) {
    for (const auto& r : body) {
      if (!r.is_object()) throw_bad_request("Her satır bir nesne olmalı.");
      rows.push_back(r);
    }
  } else {
    throw_bad_request("Gövde bir nesne ya da nesne listesi olmalı.");
  }
  std::set<std::string> keys;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::set<std::string> these;
    for (const auto& [key, value] : rows[i].items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        throw_bad_request("Bu sütun yazılamaz: " + key);
      }
      these.insert(key);
    }
    // The first row sets the columns for the rest, so that one column list fits them all. Sets
    // ignore key order: rows with a,b and b,a agree, while a row with only a is refused.
    if (i == 0) {
      keys = std::move(these);
    } else if (these != keys) {
      throw_bad_request("Bütün satırlar aynı sütunları taşımalı.");
    }
  }
  return rows;
}

}  // namespace pelko::server::rest

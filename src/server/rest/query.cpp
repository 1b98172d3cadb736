/*
 * Turns the raw query string into a Query and the Prefer header values into a Prefer, keeping no
 * state between calls. parse_query checks the raw bytes, splits at each "&" and at the first "="
 * of a part, and only then decodes, so an escaped "%26" or "%3D" stays inside its name or value. A
 * decoded name other than the four reserved words is taken as a column and goes to filter_of.
 * Whether such a column exists is not checked here but in sql.cpp, against the table.
 */
#include "rest/query.h"

#include <algorithm>

#include "api/api_error.h"

namespace pelko::server::rest {
namespace {

// A list of exactly 1000 values passes; 1001 are refused.
constexpr std::size_t kMaxInValues = 1000;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void refuse(const std::string& what) { throw_bad_request("Sorgu anlaşılamadı: " + what); }

// Keeps empty pieces: "a,,b" gives three strings and an empty text gives one empty string, so
// callers decide what an empty piece means.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(sep, start);
    out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// "(a,"b,c",d)" → a | b,c | d. Inside quotes a backslash escapes the next character.
std::vector<std::string> in_list(std::string_view text) {
  // The size is tested first because front() and back() need a non-empty view.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') refuse("in listesi parantez içinde olmalı");
  text = text.substr(1, text.size() - 2);
  std::vector<std::string> out;
  // "in.()" is accepted as a list without values; where_sql turns it into a comparison with an
  // empty array, which matches no row.
  if (text.empty()) return out;
  std::string current;
  bool quoted = false;
  // Outlives the closing quote, so that text after it is refused and a second quoted part cannot
  // start before the next comma.
  bool was_quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '\\' && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
      continue;
    }
    // A quote has meaning only at the start of a value; in ab"c it is an ordinary character.
    if (c == '"' && current.empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == ',') {
      out.push_back(std::move(current));
      current.clear();
      was_quoted = false;
    } else if (was_quoted) {
      refuse("tırnaklı değerden sonra virgül beklenir");
    } else {
      current += c;
    }
  }
  if (quoted) refuse("kapanmayan tırnak");
  // The last value has no comma after it. "(a,)" therefore gives "a" and an empty string.
  out.push_back(std::move(current));
  if (out.size() > kMaxInValues) refuse("in listesi çok uzun");
  return out;
}

// rfind with position 0 tests for a prefix. What follows it is kept whole, so "eq.a.b" compares
// with "a.b" and "eq." with the empty string, while the two null tests must match completely.
Filter filter_of(const std::string& column, const std::string& expression) {
  if (expression == "is.null") return {column, Op::is_null, {}};
  if (expression == "not.is.null") return {column, Op::not_null, {}};
  if (expression.rfind("eq.", 0) == 0) return {column, Op::eq, {expression.substr(3)}};
  if (expression.rfind("gt.", 0) == 0) return {column, Op::gt, {expression.substr(3)}};
  if (expression.rfind("in.", 0) == 0) return {column, Op::in, in_list(std::string_view(expression).substr(3))};
  refuse(column + " için işlem tanınmadı");
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF. PostgreSQL refuses anything
// else, and a query must be refused before it gets there.
bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the allowed range of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
      length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      length = 3;
      // The second byte decides these edge cases: e0 followed by less than a0 would be an overlong
      // form, and ed followed by more than 9f a surrogate. Below, f0 and f4 are narrowed likewise
      // for overlong forms and for the upper end of Unicode.
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      length = 4;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xbf)) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// Decodes once and does not look at its output again: "%41" gives 4 * 16 + 1 = 65, "A", while
// "%2541" gives the text "%41".
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]);
    const int lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    // SqlParams::exec passes values as C strings, which would end at a NUL.
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

Query parse_query(std::string_view raw) {
  Query q;
  if (raw.empty()) return q;
  // Checked before decoding because refuse(part) below repeats raw text in its message, and again
  // after decoding because bytes written as "%FF" appear only then.
  if (!valid_utf8(raw)) refuse("geçersiz UTF-8");
  for (const auto& part : split(raw, '&')) {
    if (part.empty()) continue;
    const auto eq = part.find('=');
    if (eq == std::string::npos) refuse(part);
    const auto name = percent_decode(std::string_view(part).substr(0, eq));
    const auto value = percent_decode(std::string_view(part).substr(eq + 1));
    if (!name || !value) refuse("bozuk yüzde kodlaması");
    if (!valid_utf8(*name) || !valid_utf8(*value)) refuse("geçersiz UTF-8");
    // Repeated select, order and filter parts add up; a repeated limit or on_conflict replaces the
    // earlier one.
    if (*name == "select") {
      if (*value != "*") {
        for (auto& c : split(*value, ',')) {
          if (c.empty()) refuse("boş sütun adı");
          q.select.push_back(std::move(c));
        }
      }
    } else if (*name == "order") {
      for (const auto& item : split(*value, ',')) {
        // Without a dot, substr(0, npos) takes the whole item and the direction is ascending.
        // "a.b" is refused, since "b" is no direction.
        const auto dot = item.rfind('.');
        const std::string column = item.substr(0, dot);
        const std::string direction = dot == std::string::npos ? "asc" : item.substr(dot + 1);
        if (column.empty() || (direction != "asc" && direction != "desc")) refuse("order=" + item);
        q.order.push_back({column, direction == "desc"});
      }
    } else if (*name == "limit") {
      // At most nine digits keep stoll from overflowing, and allowing digits alone rules out a
      // sign, so a limit is never negative. Zero is accepted.
      if (value->empty() || value->size() > 9 ||
          !std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        refuse("limit=" + *value);
      }
      q.limit = std::stoll(*value);
    } else if (*name == "on_conflict") {
      q.on_conflict = split(*value, ',');
    } else {
      q.filters.push_back(filter_of(*name, *value));
    }
  }
  return q;
}

// Items are read in order across all header values, so the last "return=" choice wins. Unknown
// preferences are ignored, except for other resolutions, which would change what a write does.
Prefer parse_prefer(const std::vector<std::string>& header_values) {
  Prefer p;
  for (const auto& header : header_values) {
    for (auto item : split(header, ',')) {
      const auto b = item.find_first_not_of(" \t");
      const auto e = item.find_last_not_of(" \t");
      item = b == std::string::npos ? std::string() : item.substr(b, e - b + 1);
      if (item == "return=representation") {
        p.representation = true;
      } else if (item == "return=minimal") {
        p.representation = false;
      } else if (item == "resolution=merge-duplicates") {
        p.merge_duplicates = true;
      } else if (item.rfind("resolution=", 0) == 0) {
        throw_bad_request("Bu çakışma çözümü desteklenmiyor: " + item);
      }
    }
  }
  return p;
}

}  // namespace pelko::server::rest

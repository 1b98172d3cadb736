/*
 * Turns body text into JSON in three gates: nesting depth, syntax, then a recursive walk for NUL
 * characters in keys and values. A failure at any gate gives the same empty result.
 */
#include "api/json_body.h"

namespace pelko::server {
namespace {

bool holds_nul(const nlohmann::json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().find('\0') != std::string::npos;
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (key.find('\0') != std::string::npos || holds_nul(item)) return true;
    }
  } else if (value.is_array()) {
    for (const auto& item : value) {
      if (holds_nul(item)) return true;
    }
  }
  return false;
}

}  // namespace

int json_nesting(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    // Inside a string only its end matters. The flag skips the character after a backslash, so an
    // escaped quote does not close the string: `{"a":"\"]["}` gives 1.
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> parse_json_body(std::string_view text, int max_depth) {
  // Must stay ahead of the parse; it also bounds the recursion in `holds_nul`.
  if (json_nesting(text) > max_depth) return std::nullopt;
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || holds_nul(value)) return std::nullopt;
  return value;
}

}  // namespace pelko::server

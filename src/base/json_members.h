// Reading the members of the vault's own JSON files (the key file, backup
// headers) by the same rules: a member is present with exactly its type.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelko {

// The member `name` of `object`, or null when absent.
inline const nlohmann::json* json_member(const nlohmann::json& object, std::string_view name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// A JSON string member.
inline bool read_json_text(const nlohmann::json& object, std::string_view name, std::string& out) {
  const nlohmann::json* m = json_member(object, name);
  if (m == nullptr || !m->is_string()) return false;
  out = m->get<std::string>();
  return true;
}

// A JSON integer member (1.0 or 1e0 is not one) within 0..4,294,967,295.
inline bool read_json_u32(const nlohmann::json& object, std::string_view name, std::uint32_t& out) {
  const nlohmann::json* m = json_member(object, name);
  if (m == nullptr || !m->is_number_unsigned()) return false;
  const auto v = m->get<std::uint64_t>();
  if (v > std::numeric_limits<std::uint32_t>::max()) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace pelko

/*
 * Pulls typed values out of a command's JSON arguments and words the refusal when one does not
 * fit. Each typed reader hands a converter to read(), which looks the key up, runs the converter
 * and stores a refusal if it left a reason. The optional readers look the key up first, so an
 * absent or null value returns early and is not refused.
 */
#include "commands/command_args.h"

namespace pelko::commands {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command).append(" missing required key ").append(key);
  return out;
}

// The number 5 where "a string" is wanted gives "expected a string, found number".
std::string wrong_kind_reason(std::string_view what, const nlohmann::json& value) {
  std::string out = "expected ";
  out.append(what).append(", found ").append(value.type_name());
  return out;
}

// Null means the key is absent; a JSON null counts as found, so the optional readers test for it
// separately.
nlohmann::json* CommandArgs::find(std::string_view key) {
  auto it = object_.find(key);
  return it == object_.end() ? nullptr : &*it;
}

// Overwrites without checking; the first refusal survives because read() returns early once one is
// stored.
void CommandArgs::refuse(std::string_view key, std::string_view reason) {
  refusal_ = invalid_args_text(command_, key, reason);
}

std::string CommandArgs::text(std::string_view key) {
  return read<std::string>(key, [](nlohmann::json& v, std::string& reason) {
    if (!v.is_string()) {
      reason = wrong_kind_reason("a string", v);
      return std::string();
    }
    // Moving empties the argument in place, so a key should be read as text only once.
    return std::move(v.get_ref<std::string&>());
  });
}

std::optional<std::string> CommandArgs::optional_text(std::string_view key) {
  if (!ok()) return std::nullopt;
  nlohmann::json* value = find(key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  return read<std::optional<std::string>>(key, [](nlohmann::json& v, std::string& reason) {
    if (!v.is_string()) {
      reason = wrong_kind_reason("a string or null", v);
      return std::optional<std::string>();
    }
    return std::optional<std::string>(std::move(v.get_ref<std::string&>()));
  });
}

bool CommandArgs::boolean(std::string_view key) {
  return read<bool>(key, [](nlohmann::json& v, std::string& reason) {
    if (!v.is_boolean()) {
      reason = wrong_kind_reason("a boolean", v);
      return false;
    }
    return v.get<bool>();
  });
}

bool CommandArgs::optional_boolean(std::string_view key) {
  if (!ok()) return false;
  const nlohmann::json* value = find(key);
  if (value == nullptr || value->is_null()) return false;
  return boolean(key);
}

}  // namespace pelko::commands

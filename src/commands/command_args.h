// Reading a command's named arguments out of its JSON arguments object.
//
// Arguments are read one by one in the order the command declares them. The
// first one that is missing or of the wrong kind stops the reading: every
// later read returns an empty value without looking at the object, and
// refusal() gives the one error text the caller receives. The command's work
// must not start unless ok() is true.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelko::commands {

// "invalid args `<key>` for command `<command>`: <reason>"
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

// The reason given for a key that is absent from the arguments object.
std::string missing_key_reason(std::string_view command, std::string_view key);

// "expected <what>, found <JSON type of value>"
std::string wrong_kind_reason(std::string_view what, const nlohmann::json& value);

class CommandArgs {
 public:
  // `object` is the parsed arguments object; reads may move values out of it.
  CommandArgs(std::string_view command, nlohmann::json& object) : command_(command), object_(object) {}

  // A JSON string. Missing, null or any other type is refused.
  std::string text(std::string_view key);
  // A JSON string, or none when the key is missing or null.
  std::optional<std::string> optional_text(std::string_view key);
  // true or false. Missing or any other type is refused.
  bool boolean(std::string_view key);
  // true or false, or false when the key is missing or null.
  bool optional_boolean(std::string_view key);

  bool ok() const { return !refusal_; }
  // The error text of the first refused argument; only when !ok().
  const std::string& refusal() const { return *refusal_; }

  // Reads `key` with `convert`, which returns the value or sets `reason` and
  // returns an empty value. Used by the readers above and by readers of
  // composite argument kinds.
  template <class T, class Convert>
  T read(std::string_view key, Convert&& convert) {
    if (!ok()) return T{};
    nlohmann::json* value = find(key);
    if (value == nullptr) {
      refuse(key, missing_key_reason(command_, key));
      return T{};
    }
    std::string reason;
    T out = convert(*value, reason);
    if (!reason.empty()) refuse(key, reason);
    return out;
  }

  std::string_view command() const { return command_; }

 private:
  nlohmann::json* find(std::string_view key);
  void refuse(std::string_view key, std::string_view reason);

  std::string_view command_;
  nlohmann::json& object_;
  std::optional<std::string> refusal_;
};

}  // namespace pelko::commands

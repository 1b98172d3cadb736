// The message a transport receives for one call, {"cmd": <name>, "args":
// <object>}, read the same way by every transport.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "commands/command_channel.h"

namespace pelko::commands {

struct CommandMessage {
  std::string name;
  nlohmann::json args;  // an object; {} when the message has no "args"
};

// "invalid command message: expected {cmd, args}"
std::string invalid_message_text();

// The message, or the reply that refuses it: `invalid_input` for a text
// longer than kMaxCallMessageBytes or nested deeper than the JSON bound
// (neither is parsed into memory); the invalid-message text when it is not
// an object with a string "cmd"; the not-an-object text for "args" of
// another kind.
std::variant<CommandMessage, Reply> read_command_message(std::string_view text);

// Reads the message once and hands its name and arguments on to `dispatcher`;
// a message read_command_message refuses is answered at once with its
// refusal. Returns whether the call was dispatched. The text is not needed
// once this returns: a transport whose text may carry a recovery key zeroes
// it then.
bool dispatch_message(CommandDispatcher& dispatcher, const Caller& caller, std::string_view text, ReplyFn reply);

}  // namespace pelko::commands

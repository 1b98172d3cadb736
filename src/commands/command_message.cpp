/*
 * Turns a transport's text into either a dispatched call or an immediate refusal. Size is checked
 * before parsing, then syntax and depth, then the shape of the message. The variant carries the
 * outcome, so dispatch_message either sends the finished reply on the calling thread or moves the
 * name, arguments and reply function to the dispatcher.
 */
#include "commands/command_message.h"

#include "base/json_parse.h"
#include "base/json_text.h"
#include "base/vault_error.h"
#include "commands/call_limits.h"
#include "commands/command_router.h"

namespace pelko::commands {

std::string invalid_message_text() { return "invalid command message: expected {cmd, args}"; }

std::variant<CommandMessage, Reply> read_command_message(std::string_view text) {
  if (text.size() > kMaxCallMessageBytes) return invalid_input_reply();
  auto parsed = parse_json_bounded(text);
  if (!parsed.value) {
    if (parsed.error == JsonReadError::too_deep) return invalid_input_reply();
    return Reply::error(json_text(invalid_message_text()));
  }
  nlohmann::json& message = *parsed.value;
  // For a non-object, end() is only a placeholder; the is_object() test below comes first, so it
  // is not dereferenced.
  const auto cmd = message.is_object() ? message.find("cmd") : message.end();
  if (!message.is_object() || cmd == message.end() || !cmd->is_string()) {
    return Reply::error(json_text(invalid_message_text()));
  }
  CommandMessage out{std::move(cmd->get_ref<std::string&>()), nlohmann::json::object()};
  // An explicit "args": null replaces the default {} and is then refused as not an object.
  if (const auto args = message.find("args"); args != message.end()) out.args = std::move(*args);
  if (!out.args.is_object()) return Reply::error(json_text(arguments_not_object_text(out.name)));
  return out;
}

bool dispatch_message(CommandDispatcher& dispatcher, const Caller& caller, std::string_view text, ReplyFn reply) {
  auto read = read_command_message(text);
  if (auto* refusal = std::get_if<Reply>(&read)) {
    reply(std::move(*refusal));
    return false;
  }
  auto& [name, args] = std::get<CommandMessage>(read);
  dispatcher.dispatch(caller, std::move(name), std::move(args), std::move(reply));
  return true;
}

}  // namespace pelko::commands

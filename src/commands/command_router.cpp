#include "commands/command_router.h"

#include <exception>

#include "base/json_text.h"
#include "base/vault_error.h"

namespace pelko::commands {
namespace {

// Runs the command and turns anything it did not report itself into a reply,
// so that the caller's queue never waits for an answer that does not come.
// The vault mutex is held through a scoped guard inside the handler and is
// released on the way out either way.
Reply run_command(const CommandEntry& command, nlohmann::json& args) {
  try {
    if (!args.is_object()) return Reply::error(json_text(arguments_not_object_text(command.name)));
    // A command moves the texts it reads out of the object, so a recovery key
    // stays in the command's own buffer alone, which it zeroes.
    CommandArgs reader(command.name, args);
    return command.run(reader);
  } catch (...) {
    return Reply::error(json_text(abnormal_end_text(command.name)));
  }
}

void send(const ReplyFn& reply, Reply r) {
  try {
    reply(std::move(r));
  } catch (...) {
    // The transport's own failure to deliver; nothing more can be sent.
  }
}

}  // namespace

std::string unknown_command_text(std::string_view name) {
  std::string out = "Command ";
  out.append(name).append(" not found");
  return out;
}

std::string abnormal_end_text(std::string_view name) {
  std::string out = "command `";
  out.append(name).append("` ended abnormally");
  return out;
}

std::string closing_text(std::string_view name) {
  std::string out = "command `";
  out.append(name).append("` refused: the application is closing");
  return out;
}

std::string arguments_not_object_text(std::string_view name) {
  std::string out = "invalid args for command `";
  out.append(name).append("`: expected a JSON object");
  return out;
}

Reply argument_refusal(const CommandArgs& args) { return Reply::error(json_text(args.refusal())); }

Reply invalid_input_reply() { return Reply::error(serialize_error(VaultError::invalid_input).dump()); }

CommandRouter::CommandRouter(std::vector<CommandEntry> commands, std::size_t threads)
    : commands_(std::move(commands)), pool_(threads) {}

CommandRouter::~CommandRouter() { shutdown(); }

const CommandEntry* CommandRouter::find(std::string_view name) const {
  for (const auto& c : commands_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void CommandRouter::dispatch(const Caller&, std::string name, nlohmann::json args, ReplyFn reply) {
  const CommandEntry* command = find(name);
  if (command == nullptr) {
    send(reply, Reply::error(json_text(unknown_command_text(name))));
    return;
  }
  // The reply function is shared with the task so that it is still here to
  // answer when the pool refuses the task.
  auto shared_reply = std::make_shared<ReplyFn>(std::move(reply));
  const bool queued = pool_.post(
      [command, args = std::move(args), shared_reply]() mutable { send(*shared_reply, run_command(*command, args)); });
  if (!queued) send(*shared_reply, Reply::error(json_text(closing_text(name))));
}

void CommandRouter::shutdown() { pool_.stop(); }

}  // namespace pelko::commands

// The command framework behind the transports: matches a command name, runs
// the command on a worker thread and sends exactly one reply.
//
// A command's reply is its JSON value, a vault error {code, message}, or one of
// the framework's own texts below (a JSON string). The page treats every reply
// that is not a vault error object as an unknown failure.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_args.h"
#include "commands/command_channel.h"
#include "commands/worker_pool.h"

namespace pelko::commands {

// Reads the command's arguments (stopping at the first refusal, before any
// other work), does the work and returns the reply. Runs on a worker thread.
using CommandHandler = std::function<Reply(CommandArgs& args)>;

struct CommandEntry {
  std::string name;
  CommandHandler run;
};

// "Command <name> not found": the name matches no command byte for byte.
std::string unknown_command_text(std::string_view name);
// The command failed in a way it did not report (an exception escaped it).
std::string abnormal_end_text(std::string_view name);
// The call came after shutdown began.
std::string closing_text(std::string_view name);
// The arguments text is not one JSON object.
std::string arguments_not_object_text(std::string_view name);

// The reply for a refused argument.
Reply argument_refusal(const CommandArgs& args);

// The vault error `invalid_input`: a call's message larger than
// kMaxCallMessageBytes, or nested deeper than the JSON bound.
Reply invalid_input_reply();

class CommandRouter final : public CommandDispatcher {
 public:
  // `threads` 0: one worker per logical processor.
  explicit CommandRouter(std::vector<CommandEntry> commands, std::size_t threads = 0);
  ~CommandRouter() override;

  // Never blocks: an unknown name is answered at once, any other call is
  // queued for a worker.
  void dispatch(const Caller& caller, std::string name, nlohmann::json args, ReplyFn reply) override;

  // Refuses new calls, lets every accepted call finish and reply, and joins
  // the workers. Idempotent.
  void shutdown();

  std::size_t worker_count() const { return pool_.size(); }

 private:
  const CommandEntry* find(std::string_view name) const;

  std::vector<CommandEntry> commands_;
  WorkerPool pool_;  // last: its workers stop before the table goes away
};

}  // namespace pelko::commands

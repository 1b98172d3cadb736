// The one entry below both transports of the page's calls: the window's
// script message handler hands it each message the page posts ({cmd, args}),
// the loopback test host each call it has accepted. It checks the sender, then
// hands framework commands ("plugin:…") to FrameworkCommands, which checks the
// permission table, and the rest to the vault's command dispatcher.
#pragma once

#include <string>
#include <string_view>

#include "commands/command_channel.h"
#include "host/framework_commands.h"

namespace pelko::host {

class PageChannel : public commands::CommandDispatcher {
 public:
  explicit PageChannel(FrameworkCommands framework) : framework_(std::move(framework)) {}

  // Installed once the vault state exists; until then vault commands are
  // refused for want of state.
  void set_dispatcher(commands::CommandDispatcher* dispatcher) { dispatcher_ = dispatcher; }

  // A whole message as the page posted it. Replies exactly once, possibly
  // later and from another thread.
  void handle(const commands::Caller& caller, std::string_view message_json, commands::ReplyFn reply);

  // A call already read from its message: checks the sender, then routes it.
  void dispatch(const commands::Caller& caller, std::string name, nlohmann::json args,
                commands::ReplyFn reply) override;

 private:
  FrameworkCommands framework_;
  commands::CommandDispatcher* dispatcher_ = nullptr;
};

// "scheme://authority" of an absolute URI, or "" when it has none.
std::string origin_of(std::string_view uri);

}  // namespace pelko::host

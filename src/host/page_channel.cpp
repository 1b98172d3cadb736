/*
 * Checks who sent a page call and routes it by name. handle gives this object to dispatch_message
 * as the dispatcher; dispatch then refuses strangers, sends "plugin:" names to framework_ and the
 * others to dispatcher_.
 */
#include "host/page_channel.h"

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "commands/command_message.h"
#include "commands/command_router.h"
#include "host/permissions.h"

namespace pelko::host {

using nlohmann::json;

std::string origin_of(std::string_view uri) {
  std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  std::size_t authority_end = uri.find_first_of("/?#", scheme_end + 3);
  return std::string(uri.substr(0, authority_end));
}

void PageChannel::handle(const commands::Caller& caller, std::string_view message_json, commands::ReplyFn reply) {
  commands::dispatch_message(*this, caller, message_json, std::move(reply));
}

void PageChannel::dispatch(const commands::Caller& caller, std::string name, json args, commands::ReplyFn reply) {
  // Only the app's own page in the main window reaches the host: any other
  // page that got into the view could otherwise read the vault.
  if (!is_app_caller(caller)) return reply(commands::Reply::error(json_text(acl_refusal(name))));

  if (FrameworkCommands::is_framework_command(name)) {
    if (!args.is_object())
      return reply(commands::Reply::error(json_text(commands::arguments_not_object_text(name))));
    // `name` is passed as a view of this function's own string, so anything answering later needs
    // a copy.
    return framework_.call(caller, name, std::move(args), std::move(reply));
  }
  // Stays null until set_dispatcher is called.
  if (!dispatcher_)
    return reply(commands::Reply::error(json_text("state not registered for key `state` of command `" + name + "`")));
  dispatcher_->dispatch(caller, std::move(name), std::move(args), std::move(reply));
}

}  // namespace pelko::host

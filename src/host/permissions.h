// Who may call the host, and which framework commands ("plugin:<module>|<command>")
// a page may call, kept as data. Each is allowed only to the window labelled
// "main" showing a page of the app's own origin.
#pragma once

#include <string>
#include <string_view>

#include "commands/command_channel.h"

namespace pelko::host {

// True when `caller` may run the framework command `name`.
bool framework_command_allowed(const commands::Caller& caller, std::string_view name);

// True when `caller` is the main window's top frame on the app's origin: the
// only sender whose commands are answered at all.
bool is_app_caller(const commands::Caller& caller);

// The caller a transport names once it has made sure by its own means that a
// message comes from the app's page (the loopback test host: its token and
// origin check). The permission check then runs as it does for the window.
commands::Caller app_page_caller();

// The refusal of a command outside the table or from the wrong sender.
std::string acl_refusal(std::string_view name);

}  // namespace pelko::host

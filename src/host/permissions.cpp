#include "host/permissions.h"

#include <algorithm>
#include <array>

#include "host/app_config.h"

namespace pelko::host {

namespace {

// Exactly the framework commands this program answers: the ones
// FrameworkCommands::call implements and the updater's (UpdaterCommands::handles).
// A command added there is added here, or the page is refused it; every other
// name (the process exit among them) is refused before any work.
constexpr std::array<std::string_view, 9> kAllowed = [] {
  std::array<std::string_view, 9> names{
      "plugin:app|bundle_type",   "plugin:app|version",     "plugin:dialog|open",     "plugin:path|join",
      "plugin:path|resolve_directory", "plugin:process|restart", "plugin:resources|close",
      "plugin:updater|check",     "plugin:updater|download_and_install",
  };
  std::sort(names.begin(), names.end());
  return names;
}();

}  // namespace

bool is_app_caller(const commands::Caller& caller) {
  return caller.window_label == kMainWindow.label && caller.main_frame && caller.origin == kAppOrigin;
}

commands::Caller app_page_caller() {
  commands::Caller caller;
  caller.window_label = std::string(kMainWindow.label);
  caller.main_frame = true;
  caller.origin = std::string(kAppOrigin);
  return caller;
}

bool framework_command_allowed(const commands::Caller& caller, std::string_view name) {
  return is_app_caller(caller) && std::binary_search(kAllowed.begin(), kAllowed.end(), name);
}

std::string acl_refusal(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

}  // namespace pelko::host

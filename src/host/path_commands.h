// The two path commands of the page ("plugin:path|resolve_directory" and
// "plugin:path|join"), shared by the window and the loopback test host so that
// both answer them alike.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "commands/command_args.h"
#include "commands/command_channel.h"

namespace pelko::host {

// The user's Documents folder, or nothing when no home folder is known.
using DocumentsFolder = std::function<std::optional<std::string>()>;

// {directory: "document"} → the Documents folder, made first when it is
// missing (see make_missing_folder); "unknown path" without one.
commands::Reply resolve_directory(commands::CommandArgs& args, const DocumentsFolder& documents_folder);

// {paths: [..]} → the parts joined with "/".
commands::Reply join_paths(commands::CommandArgs& args);

// Creates `folder` when nothing is at its name: one level only (its parent
// must exist), mode 0755 before the umask, and never through a link (a link
// at the name, dangling or not, is left alone). Whatever fails, the caller
// goes on with the path: writing a file into it then reports the failure.
void make_missing_folder(const std::string& folder);

}  // namespace pelko::host

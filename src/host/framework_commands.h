// The framework commands the page calls by full name ("plugin:<module>|<cmd>"),
// checked against the permission table first.
//
// Implemented here (arguments → success value):
//   plugin:dialog|open               {options: {title?, multiple?, directory?,
//                                     filters?: [{name, extensions: [..]}]}}
//                                    → the chosen path, a list of paths when
//                                      `multiple`, or null when cancelled
//   plugin:path|resolve_directory    {directory: "document"} → the Documents folder
//   plugin:path|join                 {paths: [..]} → the joined path
//   plugin:app|version               {} → the program's version text
//   plugin:process|restart           {} → null, then the program restarts
//   plugin:updater|…, plugin:resources|close, plugin:app|bundle_type → the
//                                    updater, when built in
// An allowed name whose service is missing (no updater built in, no file
// dialog in the test host) answers "Command <name> not found"; a name outside
// the permission table answers "Command <name> not allowed by ACL".
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_channel.h"

namespace pelko::host {

struct FileDialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; matched in any letter case
};

struct FileDialogOptions {
  std::optional<std::string> title;
  bool multiple = false;
  bool directory = false;
  std::vector<FileDialogFilter> filters;
};

// What the commands need from the desktop around them. Functions left empty
// make their commands answer "not found".
struct FrameworkServices {
  // Shows the dialog and replies once: a path, a list of paths, or null.
  std::function<void(FileDialogOptions, commands::ReplyFn)> open_file_dialog;
  // Called after the reply of the restart request has been handed over.
  std::function<void()> restart;
  // The user's Documents folder, or nothing when no home folder is known.
  std::function<std::optional<std::string>()> documents_folder;
  std::function<bool(std::string_view name)> updater_handles;
  std::function<void(const commands::Caller&, std::string_view name, const nlohmann::json& args, commands::ReplyFn)>
      updater_call;
};

class FrameworkCommands {
 public:
  explicit FrameworkCommands(FrameworkServices services) : services_(std::move(services)) {}

  static bool is_framework_command(std::string_view name) { return name.starts_with("plugin:"); }

  // Replies exactly once.
  void call(const commands::Caller& caller, std::string_view name, nlohmann::json args, commands::ReplyFn reply) const;

 private:
  FrameworkServices services_;
};

}  // namespace pelko::host

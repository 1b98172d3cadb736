#include "host/path_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "assets/request_path.h"
#include "base/json_text.h"
#include "commands/command_router.h"

namespace pelko::host {

using nlohmann::json;
using commands::CommandArgs;
using commands::Reply;

namespace {

Reply path_error(std::string_view text) { return Reply::error(json_text(text)); }

std::vector<std::string> text_list(json& v, std::string& reason) {
  if (!v.is_array() || !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); })) {
    reason = commands::wrong_kind_reason("a list of strings", v);
    return {};
  }
  return v.get<std::vector<std::string>>();
}

// Paths reach the page as JSON text, which cannot carry arbitrary bytes.
Reply path_reply(const std::string& path) {
  if (assets::utf8_lossy(path) != path) return path_error("path is not valid UTF-8");
  return Reply::value(json(path).dump());
}

}  // namespace

void make_missing_folder(const std::string& folder) {
  // mkdir neither follows a link at the last name nor makes missing parents;
  // EEXIST covers a folder, a file and a link alike.
  ::mkdir(folder.c_str(), 0755);
}

Reply resolve_directory(CommandArgs& args, const DocumentsFolder& documents_folder) {
  std::string which = args.text("directory");
  if (!args.ok()) return commands::argument_refusal(args);
  if (which != "document")
    return path_error(commands::invalid_args_text(args.command(), "directory", "unknown directory " + which));
  std::optional<std::string> folder = documents_folder();
  if (!folder) return path_error("unknown path");
  make_missing_folder(*folder);
  return path_reply(*folder);
}

Reply join_paths(CommandArgs& args) {
  std::vector<std::string> parts = args.read<std::vector<std::string>>("paths", text_list);
  if (!args.ok()) return commands::argument_refusal(args);
  std::filesystem::path joined;
  for (const std::string& p : parts) joined /= p;
  return path_reply(joined.string());
}

}  // namespace pelko::host

/*
 * Answers the page's framework commands by name. FrameworkCommands::call checks the caller's
 * permission first, then reads the arguments through a CommandArgs reader and either replies
 * itself or moves the reply into a function of services_, which may answer later. An allowed name
 * that no branch takes falls through to the not-found reply at the end.
 */
#include "host/framework_commands.h"

#include "base/json_text.h"
#include "commands/command_args.h"
#include "commands/command_router.h"
#include "host/app_config.h"
#include "host/path_commands.h"
#include "host/permissions.h"

namespace pelko::host {

using nlohmann::json;

namespace {

commands::Reply error_reply(std::string_view text) { return commands::Reply::error(json_text(text)); }

// Reads {title?, multiple?, directory?, filters?}; sets `reason` on a bad shape.
FileDialogOptions dialog_options(json& o, std::string& reason) {
  FileDialogOptions out;
  if (!o.is_object()) {
    reason = commands::wrong_kind_reason("an object", o);
    return out;
  }
  // An explicit null counts as absent. The contains test comes first because operator[] on a
  // non-const object would insert the missing key.
  auto present = [&](const char* key) { return o.contains(key) && !o[key].is_null(); };
  auto flag = [&](const char* key) {
    if (!present(key)) return false;
    if (o[key].is_boolean()) return o[key].get<bool>();
    // A wrong type gives false plus a reason, and reading goes on. A later bad field replaces the
    // reason: with both "multiple" and "directory" wrong, the one for "directory" remains.
    reason = std::string(key) + ": " + commands::wrong_kind_reason("a boolean", o[key]);
    return false;
  };
  if (present("title")) {
    if (o["title"].is_string()) out.title = o["title"].get<std::string>();
    else reason = "title: " + commands::wrong_kind_reason("a string", o["title"]);
  }
  out.multiple = flag("multiple");
  out.directory = flag("directory");
  if (present("filters")) {
    auto is_text_list = [](const json& v) {
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
    };
    const json& filters = o["filters"];
    if (!filters.is_array()) reason = "filters: " + commands::wrong_kind_reason("a list", filters);
    // When `filters` is not a list, an empty array is walked instead, so the reason set above
    // stands.
    for (const json& f : filters.is_array() ? filters : json::array()) {
      if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !f.contains("extensions") ||
          !is_text_list(f["extensions"])) {
        reason = "filters: expected {name, extensions} with texts";
        break;
      }
      out.filters.push_back({f["name"].get<std::string>(), f["extensions"].get<std::vector<std::string>>()});
    }
  }
  return out;
}

}  // namespace

void FrameworkCommands::call(const commands::Caller& caller, std::string_view name, json args,
                             commands::ReplyFn reply) const {
  if (!framework_command_allowed(caller, name)) return reply(error_reply(acl_refusal(name)));
  // Argument errors name the command without its module, as the page's
  // bindings know it.
  const std::string_view command = name.substr(name.find('|') + 1);
  // The reader is given the short name: "plugin:dialog|open" arrives as "open".
  commands::CommandArgs reader(command, args);

  // Testing the function along with the name matters: calling an empty std::function throws, while
  // falling through gives the not-found reply.
  if (name == "plugin:dialog|open" && services_.open_file_dialog) {
    FileDialogOptions options = reader.read<FileDialogOptions>("options", dialog_options);
    // On a bad shape the options may be half filled, so they must not reach the dialog.
    if (!reader.ok()) return reply(commands::argument_refusal(reader));
    return services_.open_file_dialog(std::move(options), std::move(reply));
  }
  if (name == "plugin:path|resolve_directory" && services_.documents_folder)
    return reply(resolve_directory(reader, services_.documents_folder));
  if (name == "plugin:path|join") return reply(join_paths(reader));
  if (name == "plugin:app|version") return reply(commands::Reply::value(json(std::string(kVersion)).dump()));
  if (name == "plugin:process|restart" && services_.restart) {
    // The reply goes out before the restart, which ends the main loop.
    reply(commands::Reply::value("null"));
    return services_.restart();
  }
  // Only updater_handles is tested, so whoever sets it must set updater_call too.
  if (services_.updater_handles && services_.updater_handles(name))
    return services_.updater_call(caller, name, args, std::move(reply));
  reply(error_reply(commands::unknown_command_text(name)));
}

}  // namespace pelko::host

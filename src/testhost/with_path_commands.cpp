/*
 * Answers two path commands itself and passes the rest, unparsed, to the inner dispatcher.
 */
#include "testhost/with_path_commands.h"

#include <nlohmann/json.hpp>

#include "base/json_text.h"
#include "commands/command_router.h"

namespace pelko::testhost {

void WithPathCommands::dispatch(const commands::Caller& caller, std::string name, std::string args_json,
                                commands::ReplyFn reply) {
  const bool resolve = name == "plugin:path|resolve_directory";
  if (!resolve && name != "plugin:path|join")
    return inner_.dispatch(caller, std::move(name), std::move(args_json), std::move(reply));
  // Text that is not JSON parses to a discarded value instead of throwing, so it fails the object
  // test below along with arrays and numbers.
  nlohmann::json args = nlohmann::json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) return reply(commands::Reply::error(json_text(commands::arguments_not_object_text(name))));
  // Gives the reader the bare name: "plugin:path|join" becomes "join".
  const std::string command = name.substr(name.find('|') + 1);
  commands::CommandArgs reader(command, args);
  reply(resolve ? host::resolve_directory(reader, documents_folder_) : host::join_paths(reader));
}

}  // namespace pelko::testhost

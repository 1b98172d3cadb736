/*
 * Owns the vault and the router that runs commands on it, and takes them down in a fixed order.
 */
#include "commands/app_commands.h"

#include "base/xdg_paths.h"
#include "commands/vault_commands.h"

namespace pelko::commands {

namespace fs = std::filesystem;

fs::path resolve_data_folder() {
  // The account database is not consulted here: without usable XDG_DATA_HOME and HOME the result
  // is empty.
  const fs::path base = xdg_base_folder(XdgBase::data, home_from_environment());
  return base.empty() ? fs::path() : base / kAppIdentifier;
}

std::unique_ptr<AppCommands> AppCommands::create(fs::path data_dir, std::size_t workers) {
  return std::unique_ptr<AppCommands>(new AppCommands(std::move(data_dir), workers));
}

// The router's commands are built from *vault_, so vault_ must be declared before router_.
AppCommands::AppCommands(fs::path data_dir, std::size_t workers)
    : vault_(std::make_unique<SharedVault>(std::move(data_dir))), router_(vault_commands(*vault_), workers) {}

AppCommands::~AppCommands() { shutdown(); }

void AppCommands::dispatch(const Caller& caller, std::string name, nlohmann::json args, ReplyFn reply) {
  router_.dispatch(caller, std::move(name), std::move(args), std::move(reply));
}

// Also runs from the destructor, so each step must tolerate a second call. The vault closes last,
// after the router and the background backup that work with it.
void AppCommands::shutdown() {
  router_.shutdown();
  vault_->background_backup.close();
  close_vault(*vault_);
}

}  // namespace pelko::commands

/*
 * Picks the data folder and joins one shared vault to the command router. dispatch() hands calls
 * to router_, whose commands work on *vault_, and shutdown() ends both.
 */
#include "lib/app_commands.h"

#include <cstdlib>

#include "lib/vault_commands.h"

namespace pelko::host {

namespace fs = std::filesystem;

fs::path resolve_data_folder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  fs::path base;
  // A relative XDG_DATA_HOME counts as unset, as the XDG rules ask; with HOME unusable too, the
  // result is an empty path.
  if (data_home != nullptr && fs::path(data_home).is_absolute()) {
    base = data_home;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && fs::path(home).is_absolute()) {
    base = fs::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "app.tesmaron.desktop";
}

std::unique_ptr<AppCommands> AppCommands::create(fs::path data_dir, std::size_t workers) {
  return std::unique_ptr<AppCommands>(new AppCommands(std::move(data_dir), workers));
}

AppCommands::AppCommands(fs::path data_dir, std::size_t workers)
    : vault_(std::make_unique<SharedVault>(std::move(data_dir))), router_(vault_commands(*vault_), workers) {}

AppCommands::~AppCommands() { shutdown(); }

void AppCommands::dispatch(const Caller& caller, std::string name, std::string args_json, ReplyFn reply) {
  router_.dispatch(caller, std::move(name), std::move(args_json), std::move(reply));
}

void AppCommands::shutdown() {
  // The router goes first because its commands hold a reference to the vault.
  router_.shutdown();
  close_vault(*vault_);
}

}  // namespace pelko::host

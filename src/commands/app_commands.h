// The host's own commands as one dispatcher: the vault commands, the backup
// commands and the CSV template writer, over the one shared vault state.
// Transports (the window, the loopback test host) hand every call to
// dispatch() and send back the one reply it produces.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "commands/command_channel.h"
#include "commands/command_router.h"
#include "commands/vault_state.h"

namespace pelko::commands {

// The data folder: $XDG_DATA_HOME (when set to an absolute path, else
// $HOME/.local/share) joined with "app.tesmaron.desktop". Creates nothing.
// Empty when neither variable names an absolute folder.
std::filesystem::path resolve_data_folder();

class AppCommands final : public CommandDispatcher {
 public:
  // The vault state starts locked and touches no file; `workers` 0 means one
  // worker thread per logical processor.
  static std::unique_ptr<AppCommands> create(std::filesystem::path data_dir, std::size_t workers = 0);
  ~AppCommands() override;

  void dispatch(const Caller& caller, std::string name, nlohmann::json args, ReplyFn reply) override;

  // Refuses new calls, waits for the running and queued ones to reply,
  // finishes a backup that runs and takes the backup at close when writes
  // are in no backup yet, then locks the vault (the master key is zeroed)
  // and releases the instance lock file. Idempotent; called before the
  // process ends.
  void shutdown();

  // The shared state, for tests that need to hold the vault mutex.
  SharedVault& vault() { return *vault_; }

 private:
  AppCommands(std::filesystem::path data_dir, std::size_t workers);

  std::unique_ptr<SharedVault> vault_;
  CommandRouter router_;  // after vault_: its workers stop before the state goes
};

}  // namespace pelko::commands

#include "lib/vault_commands.h"

#include <cstring>
#include <mutex>
#include <string>

#include "lib/new_file.h"
#include "lib/record_args.h"
#include "lib/user_path.h"
#include "vault/store/vault_error.h"

namespace pelko::host {
namespace {

using vault::VaultError;

Reply null_reply() { return Reply::value("null"); }

Reply error_reply(VaultError e) { return Reply::error(vault::serialize_error(e).dump()); }

Reply status_reply(const vault::Status& s) { return s.ok() ? null_reply() : error_reply(s.error()); }

// A command whose vault operation this build does not have yet. Its arguments
// are read and refused like every other command's; a well-formed call gets
// this framework text, never a vault answer it did not compute.
Reply not_connected(std::string_view name) {
  std::string text = "command `";
  text.append(name).append("` is not connected to the vault in this build");
  return Reply::error(json_text(text));
}

// Overwrites the whole buffer of a text that held a recovery key.
void wipe(std::string& secret) {
  explicit_bzero(secret.data(), secret.capacity());
  secret.clear();
}

Reply save_template(SharedVault& vault, CommandArgs& args) {
  std::string path = args.text("path");
  std::string text = args.text("metin");
  if (!args.ok()) return argument_refusal(args);
  // Refused before waiting for the vault mutex and before the path is looked at.
  if (text.size() > kTemplateMaxBytes) return error_reply(VaultError::invalid_input);
  std::lock_guard hold(vault.mutex);
  auto target = check_user_path(path, vault.data_dir, PathMode::writing, "csv");
  if (!target) return error_reply(target.error());
  return status_reply(write_new_file(*target, text));
}

Reply export_backup_command(SharedVault& vault, CommandArgs& args) {
  std::string path = args.text("path");
  if (!args.ok()) return argument_refusal(args);
  std::lock_guard hold(vault.mutex);
  auto target = check_user_path(path, vault.data_dir, PathMode::writing, "tmb");
  if (!target) return error_reply(target.error());
  return not_connected("backup_export");
}

Reply restore_backup_command(SharedVault& vault, CommandArgs& args) {
  std::string path = args.text("path");
  std::optional<std::string> recovery_key = args.optional_text("recoveryKey");
  if (!args.ok()) return argument_refusal(args);
  Reply reply = [&] {
    std::lock_guard hold(vault.mutex);
    auto source = check_user_path(path, vault.data_dir, PathMode::reading, "tmb");
    if (!source) return error_reply(source.error());
    return not_connected("backup_restore");
  }();
  if (recovery_key) wipe(*recovery_key);
  return reply;
}

Reply open_with_recovery_key_command(SharedVault&, CommandArgs& args) {
  std::string recovery_key = args.text("recoveryKey");
  if (!args.ok()) return argument_refusal(args);
  wipe(recovery_key);
  return not_connected("recovery_open");
}

// A command without arguments whose vault operation is not here yet.
CommandEntry unconnected(std::string name) {
  return {name, [name](CommandArgs&) { return not_connected(name); }};
}

}  // namespace

std::vector<CommandEntry> vault_commands(SharedVault& vault) {
  auto with = [&vault](Reply (*run)(SharedVault&, CommandArgs&)) {
    return [&vault, run](CommandArgs& args) { return run(vault, args); };
  };
  std::vector<CommandEntry> table;
  table.push_back(unconnected("vault_status"));
  table.push_back(unconnected("vault_create"));
  table.push_back(unconnected("vault_open"));
  table.push_back(unconnected("vault_lock"));
  table.push_back({"vault_wipe", [](CommandArgs& args) {
                     args.boolean("backups");
                     return args.ok() ? not_connected("vault_wipe") : argument_refusal(args);
                   }});
  table.push_back(unconnected("records_list"));
  table.push_back({"records_write", [](CommandArgs& args) {
                     auto upserts = read_records(args, "upserts");
                     auto deletes = read_record_keys(args, "deletes");
                     return args.ok() ? not_connected("records_write") : argument_refusal(args);
                   }});
  table.push_back({"recovery_open", with(open_with_recovery_key_command)});
  table.push_back(unconnected("recovery_reveal"));
  table.push_back(unconnected("recovery_confirm_saved"));
  table.push_back(unconnected("recovery_renew"));
  table.push_back({"backup_export", with(export_backup_command)});
  table.push_back({"backup_restore", with(restore_backup_command)});
  table.push_back({"sablon_kaydet", with(save_template)});
  return table;
}

void close_vault(SharedVault& vault) {
  std::lock_guard hold(vault.mutex);
  // Nothing is held open until the vault lifecycle is connected.
}

}  // namespace pelko::host

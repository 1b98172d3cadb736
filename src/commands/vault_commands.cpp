#include "commands/vault_commands.h"

#include <cstring>
#include <mutex>
#include <string>

#include "base/json_text.h"
#include "base/vault_error.h"
#include "commands/new_file.h"
#include "commands/record_args.h"
#include "commands/user_path.h"
#include "commands/vault_replies.h"
#include "vault/backup/backup_export.h"
#include "vault/db/open_db.h"
#include "vault/db/record_tally.h"
#include "vault/db/records.h"
#include "vault/store/backup_listing.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/vault_create.h"
#include "vault/store/vault_open.h"
#include "vault/store/vault_restore.h"
#include "vault/store/vault_salvage.h"
#include "vault/store/vault_wipe.h"

namespace pelko::commands {
namespace {

Reply null_reply() { return Reply::value("null"); }

Reply error_reply(VaultError e) { return Reply::error(serialize_error(e).dump()); }

Reply status_reply(const Status& s) { return s.ok() ? null_reply() : error_reply(s.error()); }

// Runs `work` on the vault store with the vault mutex held.
template <class Work>
Reply under_mutex(SharedVault& vault, Work&& work) {
  VaultLock hold(vault);
  return work(vault.store);
}

// A command without arguments that runs one store operation.
template <class Work>
CommandEntry store_command(SharedVault& vault, std::string name, Work work) {
  return {std::move(name), [&vault, work](CommandArgs&) { return under_mutex(vault, work); }};
}

Reply save_template(SharedVault& vault, CommandArgs& args) {
  std::string path = args.text("path");
  std::string text = args.text("metin");
  if (!args.ok()) return argument_refusal(args);
  // Refused before waiting for the vault mutex and before the path is looked at.
  if (text.size() > kTemplateMaxBytes) return error_reply(VaultError::invalid_input);
  VaultLock hold(vault);
  auto target = check_user_path(path, vault.data_dir, PathMode::writing, "csv");
  if (!target) return error_reply(target.error());
  return status_reply(write_new_file(*target, text));
}

Reply export_backup_command(SharedVault& vault, CommandArgs& args) {
  std::string path = args.text("path");
  if (!args.ok()) return argument_refusal(args);
  return under_mutex(vault, [&](vault::VaultStore& store) {
    auto target = check_user_path(path, vault.data_dir, PathMode::writing, "tmb");
    if (!target) return error_reply(target.error());
    if (!store.unlocked) return error_reply(VaultError::locked);
    const vault::UnlockedVault& open = *store.unlocked;
    return status_reply(vault::export_backup(open.conn, open.amk, open.keys, store.paths().staging(), *target));
  });
}

// backup_restore {path, recoveryKey?, salvage?}: with `salvage` true, what
// the vault's damaged file still holds is taken into the backup's records,
// the newer of each (vault::restore_backup).
Reply restore_backup_command(SharedVault& vault, CommandArgs& args) {
  std::string path = args.text("path");
  std::optional<std::string> recovery_key = args.optional_text("recoveryKey");
  const bool salvage = args.optional_boolean("salvage");
  if (!args.ok()) return argument_refusal(args);
  Reply reply = under_mutex(vault, [&](vault::VaultStore& store) {
    auto source = check_user_path(path, vault.data_dir, PathMode::reading, "tmb");
    if (!source) return error_reply(source.error());
    std::optional<std::string_view> key;
    if (recovery_key) key = *recovery_key;
    const Status restored = vault::restore_backup(store, *source, key, salvage);
    // The records now stand as no backup holds them yet.
    if (restored.ok()) vault::note_write(store);
    return status_reply(restored);
  });
  if (recovery_key) secure_zero(*recovery_key);
  return reply;
}

// {"records": <count>, "newest": <the latest time one was written, or null>}
// of a salvage or a backup (vault::RecordTally), after `head` members.
std::string tally_json(const vault::RecordTally& tally, std::string head = "{") {
  head.append(R"("records":)").append(std::to_string(tally.records)).append(R"(,"newest":)");
  head.append(tally.newest.empty() ? "null" : json_text(tally.newest)).push_back('}');
  return head;
}

// vault_salvage {recoveryKey?}: what the vault's database file still holds
// (vault::salvage_vault), counted as the restore screen shows it. Nothing is
// changed; the rows themselves are read again by the restore that takes them.
Reply salvage_command(SharedVault& vault, CommandArgs& args) {
  std::optional<std::string> recovery_key = args.optional_text("recoveryKey");
  if (!args.ok()) return argument_refusal(args);
  Reply reply = under_mutex(vault, [&](vault::VaultStore& store) {
    std::optional<std::string_view> key;
    if (recovery_key) key = *recovery_key;
    const auto rows = vault::salvage_vault(store, key);
    if (!rows) return error_reply(rows.error());
    return Reply::value(tally_json(vault::tally_rows(*rows)));
  });
  if (recovery_key) secure_zero(*recovery_key);
  return reply;
}

// backup_list: [{"path","name","created_at"}] of the backup folder, newest
// first (vault::list_backup_files).
Reply list_backups_command(vault::VaultStore& store) {
  const auto listed = vault::list_backup_files(store);
  if (!listed) return error_reply(listed.error());
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& backup : *listed) {
    out.push_back({{"path", backup.path.string()}, {"name", backup.name}, {"created_at", backup.created_at}});
  }
  return Reply::value(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// backup_summary {path}: {"created_at","records","newest"} of one backup,
// checked as a restore checks it (vault::summarize_backup); the path as
// backup_restore takes it.
Reply backup_summary_command(SharedVault& vault, CommandArgs& args) {
  std::string path = args.text("path");
  if (!args.ok()) return argument_refusal(args);
  return under_mutex(vault, [&](vault::VaultStore& store) {
    auto source = check_user_path(path, vault.data_dir, PathMode::reading, "tmb");
    if (!source) return error_reply(source.error());
    const auto summary = vault::summarize_backup(store, *source);
    if (!summary) return error_reply(summary.error());
    return Reply::value(tally_json(summary->tally, R"({"created_at":)" + json_text(summary->created_at) + ","));
  });
}

Reply vault_status(vault::VaultStore& store) {
  auto exists = vault::vault_paths_status(store.data_dir);
  if (!exists) return error_reply(exists.error());
  return Reply::value(serialize_vault_status(*exists).dump());
}

// null while the automatic backups are written, else why the last one failed.
Reply auto_backup_status(vault::VaultStore& store) {
  if (!store.auto_backup_failure) return null_reply();
  return Reply::value(serialize_error(*store.auto_backup_failure).dump());
}

Reply wipe_command(SharedVault& vault, CommandArgs& args) {
  const bool backups = args.boolean("backups");
  if (!args.ok()) return argument_refusal(args);
  return under_mutex(vault, [&](vault::VaultStore& store) { return status_reply(wipe_vault(store, backups)); });
}

// records_list: the array of every stored row (vault::list_records_json).
// A readable row is {"entity","id","data"}, as it always was; a row that
// cannot be read is {"entity","id","unreadable":"key"|"not_text"|"not_json"}
// in its place in the order, without data, so one bad row never fails the
// listing and a caller that knows only the first form can tell the others by
// their missing data. The stored texts go out as they are: a record that an
// older program let nest too deep to be read back into a value is still
// listed, so the page can show and delete it.
Reply list_records_command(vault::VaultStore& store) {
  if (!store.unlocked) return error_reply(VaultError::locked);
  auto list = vault::list_records_json(store.unlocked->conn);
  if (!list) return error_reply(vault::explain_failure(store.unlocked->conn, list.error()));
  return Reply::value(std::move(*list));
}

// records_open: the vault opened with the device key, when it is not open
// yet (as vault_open), and what the page's start reads before the records:
// their version (vault::records_version) and the local values, listed as
// records_list lists them: {"local":[...],"version":"<32 hex digits>"}. The
// records follow with records_list. A vault not made yet is
// not_initialized, as for vault_open.
Reply open_records_command(vault::VaultStore& store) {
  if (const Status opened = vault::open_with_device_key(store); !opened.ok()) return error_reply(opened.error());
  std::string reply = R"({"local":)";
  auto version = vault::records_version(store.unlocked->conn, &reply);
  if (!version) return error_reply(version.error());
  reply.append(R"(,"version":")").append(*version).append("\"}");
  return Reply::value(std::move(reply));
}

// records_version: the version alone, as a JSON string.
Reply records_version_command(vault::VaultStore& store) {
  if (!store.unlocked) return error_reply(VaultError::locked);
  auto version = vault::records_version(store.unlocked->conn);
  if (!version) return error_reply(version.error());
  return Reply::value(json_text(*version));
}

Reply write_records_command(SharedVault& vault, CommandArgs& args) {
  const auto upserts = read_records(args, "upserts");
  const auto deletes = read_record_keys(args, "deletes");
  if (!args.ok()) return argument_refusal(args);
  return under_mutex(vault, [&](vault::VaultStore& store) {
    if (!store.unlocked) return error_reply(VaultError::locked);
    const Status written = vault::write_records(store.unlocked->conn, upserts, deletes);
    if (!written) return error_reply(vault::explain_failure(store.unlocked->conn, written.error()));
    if (!upserts.empty() || !deletes.empty()) vault::note_write(store);
    // The backup reports nothing: the write already succeeded.
    vault::run_auto_backup(store);
    return null_reply();
  });
}

Reply open_with_recovery_key_command(SharedVault& vault, CommandArgs& args) {
  std::string recovery_key = args.text("recoveryKey");
  if (!args.ok()) return argument_refusal(args);
  Reply reply = under_mutex(vault, [&](vault::VaultStore& store) {
    return status_reply(open_with_recovery_key(store, recovery_key));
  });
  secure_zero(recovery_key);
  return reply;
}

Reply reveal_recovery_command(vault::VaultStore& store) {
  const auto shown = vault::reveal_recovery(store);
  if (!shown) return error_reply(shown.error());
  // The display form is letters, digits and "-": a JSON string as it stands,
  // written straight into the reply without a copy that would outlive it.
  std::string json;
  json.reserve(shown->size() + 2);
  json.push_back('"');
  json.append(shown->text());
  json.push_back('"');
  return Reply::value(std::move(json));
}

Reply renew_recovery_command(vault::VaultStore& store) {
  auto renewed = vault::renew_recovery(store);
  if (!renewed) return error_reply(renewed.error());
  Reply reply = Reply::value(serialize_renew_result(*renewed));
  secure_zero(renewed->recovery_key);
  return reply;
}

}  // namespace

std::vector<CommandEntry> vault_commands(SharedVault& vault) {
  auto with = [&vault](Reply (*run)(SharedVault&, CommandArgs&)) {
    return [&vault, run](CommandArgs& args) { return run(vault, args); };
  };
  auto status_of = [](Status (*operation)(vault::VaultStore&)) {
    return [operation](vault::VaultStore& store) { return status_reply(operation(store)); };
  };
  std::vector<CommandEntry> table;
  table.push_back(store_command(vault, "vault_status", vault_status));
  table.push_back(store_command(vault, "vault_create", status_of(vault::create_vault)));
  table.push_back(store_command(vault, "vault_open", status_of(vault::open_with_device_key)));
  table.push_back(store_command(vault, "vault_lock", [](vault::VaultStore& store) {
    vault::lock_vault(store);
    return null_reply();
  }));
  table.push_back({"vault_wipe", with(wipe_command)});
  table.push_back(store_command(vault, "records_list", list_records_command));
  table.push_back({"records_write", with(write_records_command)});
  table.push_back(store_command(vault, "records_open", open_records_command));
  table.push_back(store_command(vault, "records_version", records_version_command));
  table.push_back({"recovery_open", with(open_with_recovery_key_command)});
  table.push_back(store_command(vault, "recovery_reveal", reveal_recovery_command));
  table.push_back(store_command(vault, "recovery_confirm_saved", status_of(vault::confirm_recovery_saved)));
  table.push_back(store_command(vault, "recovery_renew", renew_recovery_command));
  table.push_back({"backup_export", with(export_backup_command)});
  table.push_back({"backup_restore", with(restore_backup_command)});
  table.push_back(store_command(vault, "backup_list", list_backups_command));
  table.push_back({"backup_summary", with(backup_summary_command)});
  table.push_back({"vault_salvage", with(salvage_command)});
  table.push_back(store_command(vault, "backup_auto_status", auto_backup_status));
  table.push_back({"sablon_kaydet", with(save_template)});
  return table;
}

void close_vault(SharedVault& vault) {
  VaultLock hold(vault);
  vault::lock_vault(vault.store);
}

}  // namespace pelko::commands

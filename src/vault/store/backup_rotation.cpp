#include "vault/store/backup_rotation.h"

#include <algorithm>
#include <chrono>
#include <string>

#include <unistd.h>

#include "base/fs_faults.h"
#include "base/log.h"
#include "vault/backup/backup_header.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/store_warnings.h"
#include "vault/store/vault_backups.h"

namespace pelko::vault {
namespace {

constexpr std::size_t kRenewalBackupsKept = 3;
// The backups at close and after a stretch of writing: the newest state
// matters, and a day's backup keeps each earlier day.
constexpr std::size_t kSessionBackupsKept = 3;
constexpr std::size_t kBackupsKept = 14;
constexpr auto kFutureSlack = std::chrono::minutes{10};

bool is_backup_of_kind(const std::string& name, std::string_view prefix) {
  const auto dot = name.rfind('.');
  return dot != std::string::npos && std::string_view(name).substr(dot + 1) == kBackupExtension &&
         name.starts_with(prefix);
}

}  // namespace

std::size_t backups_to_keep(std::string_view prefix) {
  if (prefix == kRenewalBackupPrefix) return kRenewalBackupsKept;
  if (prefix == kCloseBackupPrefix || prefix == kInterimBackupPrefix) return kSessionBackupsKept;
  return kBackupsKept;
}

Result<std::vector<BackupEntry>> list_backups(const std::filesystem::path& folder, std::string_view prefix) {
  if (fs_fault(FsStep::list)) return VaultError::io;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return VaultError::io;
  std::vector<BackupEntry> entries;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (!is_backup_of_kind(name, prefix)) continue;
    std::error_code time_ec;
    const auto last_write = it->last_write_time(time_ec);
    if (time_ec) continue;
    entries.push_back({it->path(), last_write});
  }
  return entries;
}

Status prune_backups(const std::filesystem::path& folder, std::string_view prefix, std::size_t keep,
                     const std::filesystem::path& just_written) {
  auto entries = list_backups(folder, prefix);
  if (!entries) return entries.error();
  // File times may run a little ahead of the clock read here (coarse file
  // system stamps); only a clear lead marks a backup from a clock set ahead.
  const auto horizon = std::filesystem::file_time_type::clock::now() + kFutureSlack;
  const auto future = std::erase_if(*entries, [&](const BackupEntry& e) { return e.last_write > horizon; });
  if (future > 0) log_warning(kStoreLogTarget, std::string(kWarnFutureBackupsKept) + std::to_string(future));
  std::erase_if(*entries, [&](const BackupEntry& e) { return !just_written.empty() && e.path == just_written; });
  if (!just_written.empty() && keep > 0) --keep;  // the new backup holds one of the places
  if (entries->size() <= keep) return Status::Ok();
  std::stable_sort(entries->begin(), entries->end(), [](const BackupEntry& a, const BackupEntry& b) {
    if (a.last_write != b.last_write) return a.last_write < b.last_write;
    return a.path.filename().native() < b.path.filename().native();
  });
  const std::size_t excess = entries->size() - keep;
  for (std::size_t i = 0; i < excess; ++i) {
    if (fs_fault(FsStep::remove)) continue;
    ::unlink((*entries)[i].path.c_str());
  }
  return Status::Ok();
}

}  // namespace pelko::vault

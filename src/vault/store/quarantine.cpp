/*
 * Picks an unused folder name, creates the folder and renames the vault's existing files into it
 * one by one, ending with the note. The first failed step returns at once, so later files stay in
 * the data folder and no note is written.
 */
#include "vault/store/quarantine.h"

#include <string>
#include <vector>

#include "base/atomic_write.h"
#include "base/file_io.h"
#include "base/timestamp.h"
#include "vault/store/vault_files.h"

namespace pelko::vault {
namespace {

std::filesystem::path free_quarantine_path(const std::filesystem::path& data_dir) {
  std::filesystem::path path = data_dir / (std::string(kQuarantinePrefix) + utc_timestamp_compact());
  for (int counter = 2; path_exists(path); ++counter) {
    // The stamp is taken afresh each round, so the number can follow a later stamp than the one
    // that clashed.
    path = data_dir / (std::string(kQuarantinePrefix) + utc_timestamp_compact() + "-" + std::to_string(counter));
  }
  return path;
}

// The files to move, in order: the database with its side files first.
std::vector<std::string> quarantined_names() {
  std::vector<std::string> names{std::string(kDbFileName)};
  for (auto suffix : kDbSideSuffixes) names.push_back(std::string(kDbFileName) + std::string(suffix));
  names.emplace_back(kKeysFileName);
  names.emplace_back(kPendingKeysFileName);
  names.emplace_back(kRenewalUndoFileName);
  return names;
}

}  // namespace

Result<std::filesystem::path> quarantine_vault_files(const VaultStore& store) {
  const std::filesystem::path folder = free_quarantine_path(store.data_dir);
  PELKO_TRY(create_private_dirs(folder));
  for (const std::string& name : quarantined_names()) {
    const std::filesystem::path from = store.data_dir / name;
    // Absence is no error: the side files, for one, may be gone after an orderly close.
    if (!path_exists(from)) continue;
    PELKO_TRY(rename_file(from, folder / name));
  }
  (void)write_file_atomic(folder / kQuarantineNoteName, kQuarantineNote);
  return folder;
}

}  // namespace pelko::vault

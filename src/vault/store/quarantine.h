// Moving the vault files that could not be opened out of the way, before the
// vault is rebuilt from a backup. Nothing is deleted: the files go into a
// folder "bozuk-<compact UTC stamp>" (then "-2", "-3", ... on a clash) in the
// data folder, with a short note for the user.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "vault/store/vault_store.h"

namespace pelko::vault {

inline constexpr std::string_view kQuarantineNoteName = "BENIOKU.txt";
inline constexpr std::string_view kQuarantineNote =
    "Pelko bu dosyalari acamadigi icin yedekten geri yuklemeden once buraya tasidi. Silinmedi.\n";

// Makes the quarantine folder and moves into it, under their own names and in
// this order, whichever exist of: "tesmaron.db", its "-wal", "-shm" and
// "-journal" side files, "keys.json", "keys.json.pending" and
// "keys.json.onceki". The side files
// go with the database, because a leftover journal would be replayed into
// the next database of that name and destroy it. Then writes the note (a
// failure of the note is ignored). `io` when the folder cannot be made or a
// file cannot be moved; the move stops there, and what was moved stays moved.
// Returns the folder.
Result<std::filesystem::path> quarantine_vault_files(const VaultStore& store);

}  // namespace pelko::vault

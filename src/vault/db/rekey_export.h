// Changing the key of an open record database and writing encrypted copies.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/result.h"
#include "vault/db/db_connection.h"
#include "vault/db/sqlcipher_key.h"

namespace pelko::vault {

// Re-encrypts the whole database under `new_key` and reads it back, from
// the file itself, under the new key. A rewrite that did not complete (the
// engine then keeps the old key) is `db`; the connection must then be closed,
// since it may hold the new key for writing while the file is under the old.
Status rekey_database(const DbConnection& conn, DbKey new_key);

// The free space a rekey of the database at `path` needs: the engine keeps
// every page of it in its rollback journal until the rewrite is complete.
std::uint64_t rekey_room_needed(const std::filesystem::path& path);

// A copy of an open database into a new file encrypted under its own key,
// made page by page through the engine's online backup, so that the caller
// may let other work use the source between steps (the day's backup does).
// Each step reads the source in a read transaction of its own; a write made
// through the same source connection between steps reaches the copy too, so
// the finished copy is the database as it stood at the last step, byte for
// byte. Steps run with the source connection's user (the vault mutex) held.
class DatabaseCopy {
 public:
  // Every remaining page in one step.
  static constexpr int kAllPages = -1;

  // Prepares a copy of `source` into `destination`, which must not exist yet
  // (`io` otherwise; an existing file is left untouched, and so is a name
  // that is not UTF-8). Nothing is copied before the first step. On failure
  // a created destination stays for the caller to remove.
  static Result<DatabaseCopy> start(const DbConnection& source, const std::filesystem::path& destination,
                                    DbKey key);

  DatabaseCopy(DatabaseCopy&& other) noexcept;
  DatabaseCopy& operator=(DatabaseCopy&&) = delete;
  DatabaseCopy(const DatabaseCopy&) = delete;
  DatabaseCopy& operator=(const DatabaseCopy&) = delete;
  // Ends an unfinished copy and closes the destination.
  ~DatabaseCopy();

  // Copies up to `pages` more pages; true once the copy holds the whole
  // database, and then no longer touches `source`. Failures are the
  // engine's, mapped as usual (`disk_full`; a source page that does not
  // decode is only `db`: explain_failure tells).
  Result<bool> step(int pages);

  // Ends the copy and closes its file: an unfinished copy is `db`. A copy
  // larger than `compact_above` bytes is first rewritten without its free
  // pages (the rows are kept as they are).
  Status finish(std::uint64_t compact_above);

 private:
  explicit DatabaseCopy(DbConnection dest) : dest_(std::move(dest)) {}
  void end();

  DbConnection dest_;
  sqlite3_backup* backup_ = nullptr;
  bool done_ = false;
};

// Writes a complete copy of the database, encrypted under `export_key` and
// with the same schema version, to `destination`, which must not exist yet
// (`io` otherwise; an existing file is left untouched): a DatabaseCopy taken
// in one step. On failure the created file stays for the caller to remove.
Status export_database_copy(const DbConnection& conn, const std::filesystem::path& destination,
                            DbKey export_key);

}  // namespace pelko::vault

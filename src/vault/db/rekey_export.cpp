#include "vault/db/rekey_export.h"

#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "base/file_io.h"
#include "base/utf8.h"
#include "vault/db/open_db.h"
#include "vault/db/sqlite_support.h"

namespace pelko::vault {
namespace {

using db_detail::map_sqlite_error;

// Reads the schema of the connection's database file through a connection
// of its own under `key`: `db` unless the file on disk opens with that key.
Status file_opens_with(const DbConnection& conn, DbKey key) {
  const char* path = sqlite3_db_filename(conn.get(), "main");
  if (path == nullptr || *path == '\0') return VaultError::db;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path, &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
  const DbConnection check(handle);
  if (rc != SQLITE_OK) return VaultError::db;
  const SecretBytes sql = keyed_statement("PRAGMA key = ", key, ";");
  if (db_detail::run_single(handle, sql.text()) != SQLITE_OK) return VaultError::db;
  return db_detail::count_schema_entries(handle).ok() ? Status() : Status(VaultError::db);
}

bool has_free_pages(sqlite3* db) {
  db_detail::Statement stmt;
  return stmt.prepare(db, "PRAGMA freelist_count") == SQLITE_OK && sqlite3_step(stmt.get()) == SQLITE_ROW &&
         sqlite3_column_int64(stmt.get(), 0) > 0;
}

}  // namespace

Status rekey_database(const DbConnection& conn, DbKey new_key) {
  const SecretBytes sql = keyed_statement("PRAGMA rekey = ", new_key, ";");
  if (const int rc = db_detail::run_single(conn.get(), sql.text()); rc != SQLITE_OK) return map_sqlite_error(rc);
  auto count = db_detail::count_schema_entries(conn.get());
  if (!count.ok()) return count.error();
  // The engine answers a rekey with success even when it could not rewrite
  // every page: it rolls the change back and this connection goes on reading
  // under the old key. Only the file itself tells whether the new key holds.
  return file_opens_with(conn, new_key);
}

std::uint64_t rekey_room_needed(const std::filesystem::path& path) {
  // The journal's own header and page records, and the key file written
  // around a renewal, fit easily into the margin.
  constexpr std::uint64_t kMargin = std::uint64_t{1} << 20;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return (ec ? 0 : static_cast<std::uint64_t>(size)) + kMargin;
}

Result<DatabaseCopy> DatabaseCopy::start(const DbConnection& source, const std::filesystem::path& destination,
                                         DbKey key) {
  if (!is_valid_utf8(destination.native())) return VaultError::io;
  PELKO_TRY(create_empty_file(destination));
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(destination.c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  DbConnection dest(handle);
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  const SecretBytes sql = keyed_statement("PRAGMA key = ", key, ";");
  if (const int keyed = db_detail::run_single(handle, sql.text()); keyed != SQLITE_OK) return map_sqlite_error(keyed);
  DatabaseCopy copy(std::move(dest));
  copy.backup_ = sqlite3_backup_init(copy.dest_.get(), "main", source.get(), "main");
  if (copy.backup_ == nullptr) return map_sqlite_error(sqlite3_extended_errcode(copy.dest_.get()));
  return copy;
}

DatabaseCopy::DatabaseCopy(DatabaseCopy&& other) noexcept
    : dest_(std::move(other.dest_)), backup_(other.backup_), done_(other.done_) {
  other.backup_ = nullptr;
}

DatabaseCopy::~DatabaseCopy() { end(); }

void DatabaseCopy::end() {
  if (backup_ != nullptr) sqlite3_backup_finish(backup_);
  backup_ = nullptr;
  dest_.close();
}

Result<bool> DatabaseCopy::step(int pages) {
  if (done_) return true;
  if (backup_ == nullptr) return VaultError::db;
  const int rc = sqlite3_backup_step(backup_, pages);
  if (rc == SQLITE_DONE) {
    // Let go of the source at once, while the caller still holds it for the
    // step: a whole copy is finished without it, the day's backup on its own
    // thread while commands use and close the vault's connection.
    const int finished = sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    if (finished != SQLITE_OK) return map_sqlite_error(finished);
    done_ = true;
    return true;
  }
  // The source busy or locked by another connection: tried again next step.
  if (rc == SQLITE_OK || (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) return false;
  return map_sqlite_error(rc);
}

Status DatabaseCopy::finish(std::uint64_t compact_above) {
  if (!done_) {
    end();
    return VaultError::db;
  }
  Status status;
  const char* path = sqlite3_db_filename(dest_.get(), "main");
  std::error_code ec;
  const auto size = path == nullptr ? 0 : std::filesystem::file_size(path, ec);
  if (!ec && size > compact_above && has_free_pages(dest_.get())) status = db_detail::exec(dest_.get(), "VACUUM");
  end();
  return status;
}

Status export_database_copy(const DbConnection& conn, const std::filesystem::path& destination,
                            DbKey export_key) {
  auto copy = DatabaseCopy::start(conn, destination, export_key);
  if (!copy) return copy.error();
  const auto done = copy->step(DatabaseCopy::kAllPages);
  if (!done) return done.error();
  if (!*done) return VaultError::db;
  return copy->finish(std::numeric_limits<std::uint64_t>::max());
}

}  // namespace pelko::vault

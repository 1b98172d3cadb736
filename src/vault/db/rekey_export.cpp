#include "vault/db/rekey_export.h"

#include <string>
#include <string_view>

#include "base/file_io.h"
#include "base/utf8.h"
#include "vault/db/open_db.h"
#include "vault/db/sqlite_support.h"

namespace pelko::vault {
namespace {

using db_detail::map_sqlite_error;

constexpr std::string_view kAttachPrefix = "ATTACH DATABASE ?1 AS tmexport KEY ";

// Steps after a successful ATTACH; the caller detaches whatever happens.
Status copy_into_attached(sqlite3* db, const DbConnection& conn) {
  db_detail::Statement stmt;
  int rc = stmt.prepare(db, "SELECT sqlcipher_export('tmexport')");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return map_sqlite_error(rc);
  sqlite3_reset(stmt.get());  // end the read before writing to the copy
  auto version = read_user_version(conn);
  if (!version.ok()) return version.error();
  const std::string set_version = "PRAGMA tmexport.user_version = " + std::to_string(*version) + ";";
  return db_detail::exec(db, set_version.c_str());
}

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

Status export_database_copy(const DbConnection& conn, const std::filesystem::path& destination,
                            DbKey export_key) {
  const std::string& dest = destination.native();
  if (!is_valid_utf8(dest)) return VaultError::io;
  const SecretBytes attach = keyed_statement(kAttachPrefix, export_key, "");
  PELKO_TRY(create_empty_file(destination));

  sqlite3* db = conn.get();
  {
    db_detail::Statement stmt;
    int rc = stmt.prepare(db, attach.text());
    if (rc != SQLITE_OK) return map_sqlite_error(rc);
    stmt.bind_text(1, dest);
    rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_DONE) return map_sqlite_error(rc);
  }
  const Status status = copy_into_attached(db, conn);
  sqlite3_exec(db, "DETACH DATABASE tmexport;", nullptr, nullptr, nullptr);
  return status;
}

}  // namespace pelko::vault

#include "vault/db/open_db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/hex.h"
#include "vault/db/sqlite_support.h"

namespace pelko::vault {
namespace {

using db_detail::map_sqlite_error;
using db_detail::Statement;

constexpr int kBusyTimeoutMs = 5000;
// The engine's page size for encrypted databases: the first page is whole in
// every database it has written.
constexpr std::uintmax_t kMinDbFileBytes = 4096;

// Each entry takes the schema from its index to the next version.
constexpr std::array<const char*, kSchemaVersion> kMigrations = {
    "CREATE TABLE records (\n"
    "        entity TEXT NOT NULL,\n"
    "        id TEXT NOT NULL,\n"
    "        data TEXT NOT NULL,\n"
    "        updated_at TEXT NOT NULL,\n"
    "        PRIMARY KEY (entity, id)\n"
    "    ) WITHOUT ROWID;",
};

bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  return !ec;  // any failure to get the metadata counts as absent
}

// Whether the engine's rollback journal lies beside the database at `path`
// with anything in it.
bool has_rollback_journal(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path.string() + "-journal", ec);
  return !ec && size > 0;
}

// The engine must name its cipher; an engine built without one would write
// the records in the clear.
bool reports_cipher_version(sqlite3* db) {
  Statement stmt;
  if (stmt.prepare(db, "PRAGMA cipher_version") != SQLITE_OK) return false;
  if (sqlite3_step(stmt.get()) != SQLITE_ROW) return false;
  auto text = db_detail::column_text(stmt.get(), 0);
  if (!text.ok()) return false;
  const std::string_view v = *text;
  return v.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos;
}

Status apply_key(sqlite3* db, DbKey key) {
  const SecretBytes sql = keyed_statement("PRAGMA key = ", key, ";");
  if (db_detail::run_single(db, sql.text()) != SQLITE_OK) return VaultError::db_key_wrong;
  return {};
}

// The bytes of the file behind the connection's main database; nullopt when
// the file system does not say.
std::optional<std::uint64_t> file_bytes(sqlite3* db) {
  const char* path = sqlite3_db_filename(db, "main");
  struct stat st {};
  if (path == nullptr || *path == '\0' || ::stat(path, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

Result<std::uint64_t> page_size(sqlite3* db) {
  Statement stmt;
  int rc = stmt.prepare(db, "PRAGMA page_size");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return map_sqlite_error(rc);
  const sqlite3_int64 size = sqlite3_column_int64(stmt.get(), 0);
  if (size <= 0) return VaultError::db;
  return static_cast<std::uint64_t>(size);
}

// The pages the engine's cipher check finds failing: the file is read page
// by page and each page's authentication code checked under the key, with
// nothing decrypted. One row per failing page, and one for a last page that
// is not whole.
Result<std::vector<std::string>> cipher_check(sqlite3* db) {
  Statement stmt;
  int rc = stmt.prepare(db, "PRAGMA cipher_integrity_check");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  std::vector<std::string> failures;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    failures.emplace_back(text == nullptr ? "" : text);
  }
  if (rc != SQLITE_DONE) return map_sqlite_error(rc);
  return failures;
}

// When the key does not open the first page: whether another page of the
// file verifies under it. Then the key is the file's own and the first page
// is damaged; a wrong key fails every page alike.
bool later_page_verifies(sqlite3* db) {
  const auto size = file_bytes(db);
  const auto page = page_size(db);
  if (!size || !page || *size / *page < 2) return false;
  const auto failures = cipher_check(db);
  if (!failures) return false;
  std::uint64_t failed_later = 0;
  for (const std::string& row : *failures) {
    unsigned long long number = 0;
    if (std::sscanf(row.c_str(), "HMAC verification failed for page %llu", &number) == 1 && number >= 2) {
      ++failed_later;
    }
  }
  return failed_later < *size / *page - 1;
}

// An existing file after its first page opened: a file that is not made of
// whole pages was cut short (the engine reads the part of a last page as a
// whole page and fails only when a read reaches it), and a file the engine
// could open only for reading would fail every write.
Status check_existing_file(sqlite3* db) {
  const auto size = file_bytes(db);
  const auto page = page_size(db);
  if (!page) return page.error();
  if (size && *size % *page != 0) return VaultError::db_damaged;
  if (sqlite3_db_readonly(db, "main") == 1) return VaultError::db_read_only;
  return {};
}

// Steps 3 to 8 of the open, on a connection the caller closes on failure.
Status prepare_connection(const DbConnection& conn, DbKey key, bool create) {
  sqlite3* db = conn.get();
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  PELKO_TRY(apply_key(db, key));
  if (!reports_cipher_version(db)) return VaultError::no_sqlcipher;
  // A first page that opens but a file cut short after it reads as damaged,
  // and so does a damaged first page of a file whose other pages open;
  // every other failure here means the key does not open the file.
  if (const auto schema = check_db_key(conn); !schema.ok()) {
    const VaultError e = schema.error();
    if (e == VaultError::db_damaged || e == VaultError::disk_full || e == VaultError::no_access) return e;
    return !create && later_page_verifies(db) ? VaultError::db_damaged : VaultError::db_key_wrong;
  }
  if (!create) PELKO_TRY(check_existing_file(db));
  PELKO_TRY(db_detail::exec(db, "PRAGMA secure_delete = ON; PRAGMA foreign_keys = ON;"));
  // Only a database made here starts from nothing: an existing file without
  // a schema was emptied, and migrating it would open it as a vault without
  // records.
  if (!create) {
    const auto version = read_user_version(conn);
    if (!version.ok()) return version.error();
    if (*version == 0) return VaultError::db_damaged;
  }
  return migrate(conn);
}

}  // namespace

Result<bool> is_plaintext_sqlite(const std::filesystem::path& path) {
  static constexpr char kHeader[16] = "SQLite format 3";  // 15 letters and the zero byte
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    return errno == EACCES || errno == EPERM ? VaultError::no_access : VaultError::io;
  }
  char head[sizeof(kHeader)];
  std::size_t got = 0;
  while (got < sizeof(head)) {
    const ssize_t n = ::read(fd, head + got, sizeof(head) - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return VaultError::io;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == sizeof(head) && std::memcmp(head, kHeader, sizeof(head)) == 0;
}

Result<DbConnection> open_encrypted_db(const std::filesystem::path& path, DbKey key, bool create) {
  // A rollback journal beside the file is a write that never ended: the
  // engine rolls it back at the open, and only the part of it that is whole.
  const bool write_interrupted = !create && has_rollback_journal(path);
  if (path_exists(path)) {
    auto plaintext = is_plaintext_sqlite(path);
    if (!plaintext.ok()) return plaintext.error();
    if (*plaintext) return VaultError::db_plaintext;
    // Every database this program writes holds at least its first page. The
    // engine would take an empty file for a new database and build an empty
    // vault in it, so a truncated vault would open as if all records were
    // gone: a shorter file is damaged, whatever the key.
    std::error_code ec;
    if (!create && std::filesystem::file_size(path, ec) < kMinDbFileBytes && !ec) return VaultError::db_damaged;
  } else if (!create) {
    return VaultError::db_missing;
  }

  // Only the holder of the vault mutex uses the connection, so the engine's
  // own thread locking is left out.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX |
                    SQLITE_OPEN_EXRESCODE;
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  DbConnection conn(handle);  // closed on every failure below
  if (rc != SQLITE_OK) return map_sqlite_error(rc);

  PELKO_TRY(prepare_connection(conn, key, create));
  if (write_interrupted) PELKO_TRY(check_whole(conn));
  return conn;
}

Result<std::vector<std::uint8_t>> database_salt(const DbConnection& conn) {
  Statement stmt;
  int rc = stmt.prepare(conn.get(), "PRAGMA cipher_salt");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return map_sqlite_error(rc);
  const auto text = db_detail::column_text(stmt.get(), 0);
  if (!text.ok()) return text.error();
  auto salt = hex_decode(*text);
  if (!salt || salt->size() != 16) return VaultError::db;
  return std::move(*salt);
}

Result<long long> check_db_key(const DbConnection& conn) {
  return db_detail::count_schema_entries(conn.get());
}

Result<int> read_user_version(const DbConnection& conn) {
  Statement stmt;
  int rc = stmt.prepare(conn.get(), "PRAGMA user_version");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return map_sqlite_error(rc);
  if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) return VaultError::db;
  return sqlite3_column_int(stmt.get(), 0);
}

Status migrate(const DbConnection& conn) {
  auto version = read_user_version(conn);
  if (!version.ok()) return version.error();
  // The header field is an unsigned number; a value the signed read shows
  // as negative is just as far beyond this build.
  if (*version > kSchemaVersion || *version < 0) return VaultError::db_too_new;

  for (int from = *version; from < kSchemaVersion; ++from) {
    const std::string batch = std::string("BEGIN IMMEDIATE; ") + kMigrations[from] +
                              " PRAGMA user_version = " + std::to_string(from + 1) + "; COMMIT;";
    const int rc = sqlite3_exec(conn.get(), batch.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(conn.get(), "ROLLBACK;", nullptr, nullptr, nullptr);
      return map_sqlite_error(rc);
    }
  }
  return {};
}

Status check_schema(const DbConnection& conn) {
  const auto version = read_user_version(conn);
  if (!version.ok()) return version.error();
  // A newer program's schema is its own to judge; nothing is no schema.
  if (*version > kSchemaVersion || *version < 0) return {};
  if (*version == 0) return VaultError::db_damaged;
  Statement stmt;
  int rc = stmt.prepare(conn.get(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'records'");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return map_sqlite_error(rc);
  return sqlite3_column_int(stmt.get(), 0) == 1 ? Status() : Status(VaultError::db_damaged);
}

Status check_whole(const DbConnection& conn) {
  PELKO_TRY(check_schema(conn));
  sqlite3* db = conn.get();
  const auto failures = cipher_check(db);
  if (!failures) return failures.error();
  if (!failures->empty()) return VaultError::db_damaged;
  // The full check costs no more than the quick one on this schema (one
  // table, no other index) and also finds rows out of key order, as a
  // rollback journal cut short leaves them.
  Statement stmt;
  int rc = stmt.prepare(db, "PRAGMA integrity_check(1)");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) {
    // A page the engine cannot decode ends the check itself.
    const VaultError e = map_sqlite_error(rc);
    return e == VaultError::db || e == VaultError::db_key_wrong ? VaultError::db_damaged : e;
  }
  const auto verdict = db_detail::column_text(stmt.get(), 0);
  return verdict.ok() && *verdict == "ok" ? Status() : Status(VaultError::db_damaged);
}

namespace {

// The engine's data version of the main database, as its last transaction on
// the connection found it; nullopt when the engine does not say.
std::optional<std::uint32_t> data_version(sqlite3* db) {
  unsigned int version = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) return std::nullopt;
  return version;
}

}  // namespace

Status check_whole_once(DbConnection& conn) {
  const auto version = data_version(conn.get());
  if (version && conn.whole_checked_at() == version) return {};
  PELKO_TRY(check_whole(conn));
  // Kept only when the check read the file as the caller's read found it:
  // a commit by another program in between leaves the next read to check.
  if (version && data_version(conn.get()) == version) conn.set_whole_checked_at(*version);
  return {};
}

VaultError explain_failure(const DbConnection& conn, VaultError failure) {
  if (failure != VaultError::db && failure != VaultError::db_key_wrong && failure != VaultError::db_damaged) {
    return failure;
  }
  const Status whole = check_whole(conn);
  return whole.ok() ? failure : whole.error();
}

}  // namespace pelko::vault

// Small engine helpers shared by the record database's own files.
#pragma once

#include <sqlite3.h>

#include <string_view>

#include "base/result.h"

namespace pelko::vault::db_detail {

// The standard mapping of an engine failure: "file is not a database" means
// the key does not open it, a full disk is `disk_full`, a file whose
// structure does not hold together (cut short, overwritten) is `db_damaged`,
// a file the engine may only read is `db_read_only`, and one (or its journal
// beside it) that it cannot open at all is `no_access`; everything else is a
// database failure.
inline VaultError map_sqlite_error(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB:
      return VaultError::db_key_wrong;
    case SQLITE_FULL:
      return VaultError::disk_full;
    case SQLITE_CORRUPT:
      return VaultError::db_damaged;
    case SQLITE_READONLY:
      return VaultError::db_read_only;
    case SQLITE_CANTOPEN:
      return VaultError::no_access;
    default:
      return VaultError::db;
  }
}

// A prepared statement, finalized when released.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Prepares `sql`; failure: the engine's result code.
  int prepare(sqlite3* db, std::string_view sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  }

  sqlite3_stmt* get() const { return stmt_; }

  int bind_text(int index, std::string_view text) {
    return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

  // Runs a statement that yields no row to completion and resets it for the
  // next use; returns SQLITE_DONE on success.
  int run() {
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    return rc;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Executes one or more statements without results; failure mapped as usual.
Status exec(sqlite3* db, const char* sql);

// Runs one statement given by length (no terminating zero needed, so key
// statements can stay in their secret buffers), stepping past any rows.
// Returns the engine's result code: SQLITE_OK on success.
int run_single(sqlite3* db, std::string_view sql);

// Rolls back the connection's open transaction, if any; its own failure is
// ignored since the caller already reports the first one.
void rollback_if_open(sqlite3* db);

// "SELECT count(*) FROM sqlite_master": reading the schema needs the key.
Result<long long> count_schema_entries(sqlite3* db);

// Reads the text column `col` of the current row; a value of another type
// (or a null) is a database failure.
Result<std::string_view> column_text(sqlite3_stmt* stmt, int col);

}  // namespace pelko::vault::db_detail

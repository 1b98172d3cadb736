/*
 * Wraps engine calls so that failures come back as mapped errors, except in run_single, which
 * hands its caller the raw code to map.
 */
#include "vault/db/sqlite_support.h"

namespace pelko::vault::db_detail {

Status exec(sqlite3* db, const char* sql) {
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  return {};
}

int run_single(sqlite3* db, std::string_view sql) {
  Statement stmt;
  int rc = stmt.prepare(db, sql);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
  }
  // Completion is reported as SQLITE_OK, so callers test one success code for both preparing and
  // stepping.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void rollback_if_open(sqlite3* db) {
  // Autocommit is off only inside a transaction; the engine may already have rolled back by itself
  // after some errors, such as a full disk.
  if (sqlite3_get_autocommit(db) == 0) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

Result<long long> count_schema_entries(sqlite3* db) {
  Statement stmt;
  int rc = stmt.prepare(db, "SELECT count(*) FROM sqlite_master");
  if (rc != SQLITE_OK) return map_sqlite_error(rc);
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return map_sqlite_error(rc);
  if (sqlite3_column_type(stmt.get(), 0) != SQLITE_INTEGER) return VaultError::db;
  return static_cast<long long>(sqlite3_column_int64(stmt.get(), 0));
}

// The returned view points into the statement's memory and ends with its next step, reset or
// finalize.
Result<std::string_view> column_text(sqlite3_stmt* stmt, int col) {
  if (sqlite3_column_type(stmt, col) != SQLITE_TEXT) return VaultError::db;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  if (text == nullptr) return VaultError::db;  // out of memory while converting
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
}

}  // namespace pelko::vault::db_detail

/*
 * Upserts salvaged rows one at a time inside a single transaction. Its entry point rolls back
 * whatever an early return in the helper leaves open, so a failed row undoes the ones before it.
 */
#include "vault/db/salvage_merge.h"

#include "vault/db/sqlite_support.h"

namespace pelko::vault {
namespace {

using db_detail::map_sqlite_error;
using db_detail::Statement;

// The comparison is strict, so a tie keeps the stored row: against a stored 100, a salvaged 100
// changes nothing, while 101 replaces both data and time.
constexpr std::string_view kMergeNewer =
    "INSERT INTO records (entity, id, data, updated_at) VALUES (?1, ?2, ?3, ?4)\n"
    "             ON CONFLICT (entity, id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at\n"
    "             WHERE excluded.updated_at > records.updated_at";

// Both branches bind without copying, so the value's bytes must stay in place until the statement
// has run.
void bind(Statement& stmt, int index, const SalvagedValue& value) {
  if (value.text) {
    stmt.bind_text(index, value.bytes);
  } else {
    sqlite3_bind_blob64(stmt.get(), index, value.bytes.data(), value.bytes.size(), SQLITE_STATIC);
  }
}

Status merge_in_transaction(sqlite3* db, const std::vector<SalvagedRow>& rows) {
  PELKO_TRY(db_detail::exec(db, "BEGIN DEFERRED"));
  Statement merge;
  if (const int rc = merge.prepare(db, kMergeNewer); rc != SQLITE_OK) return map_sqlite_error(rc);
  for (const auto& row : rows) {
    bind(merge, 1, row.entity);
    bind(merge, 2, row.id);
    bind(merge, 3, row.data);
    bind(merge, 4, row.updated_at);
    if (const int rc = merge.run(); rc != SQLITE_DONE) return map_sqlite_error(rc);
  }
  return db_detail::exec(db, "COMMIT");
}

}  // namespace

Status merge_newer_rows(const DbConnection& dest, const std::vector<SalvagedRow>& rows) {
  const Status status = merge_in_transaction(dest.get(), rows);
  if (!status.ok()) db_detail::rollback_if_open(dest.get());
  return status;
}

}  // namespace pelko::vault

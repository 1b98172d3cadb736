/*
 * Counts the records and finds their newest stamp, either from salvaged rows or by one query on an
 * open database, leaving out the same rows in both.
 */
#include "vault/db/record_tally.h"

#include "vault/db/records.h"
#include "vault/db/sqlite_support.h"

namespace pelko::vault {

RecordTally tally_rows(const std::vector<SalvagedRow>& rows) {
  RecordTally tally;
  for (const auto& row : rows) {
    // A BLOB entity with these same bytes still counts.
    if (row.entity.text && row.entity.bytes == kLocalEntity) continue;
    ++tally.records;
    if (row.updated_at.bytes > tally.newest) tally.newest = row.updated_at.bytes;
  }
  return tally;
}

Result<RecordTally> tally_records(const DbConnection& conn) {
  db_detail::Statement stmt;
  // The cast keeps a BLOB stamp from sorting above every text one; over no rows max() is NULL,
  // hence the coalesce.
  int rc = stmt.prepare(conn.get(),
                        "SELECT count(*), coalesce(max(CAST(updated_at AS TEXT)), '') FROM records "
                        "WHERE NOT (typeof(entity) = 'text' AND entity = ?1)");
  if (rc != SQLITE_OK) return db_detail::map_sqlite_error(rc);
  stmt.bind_text(1, kLocalEntity);
  rc = sqlite3_step(stmt.get());
  // An aggregate without GROUP BY yields a row even from an empty table.
  if (rc != SQLITE_ROW) return db_detail::map_sqlite_error(rc);
  RecordTally tally;
  tally.records = static_cast<std::size_t>(sqlite3_column_int64(stmt.get(), 0));
  const auto newest = db_detail::column_text(stmt.get(), 1);
  if (!newest) return newest.error();
  tally.newest = std::string(*newest);
  return tally;
}

}  // namespace pelko::vault

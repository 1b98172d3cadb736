// Taking salvaged rows into a database: for each key, the newer of the row
// already there and the salvaged one.
#pragma once

#include <vector>

#include "base/result.h"
#include "vault/db/db_connection.h"
#include "vault/db/page_salvage.h"

namespace pelko::vault {

// Writes each of `rows` whose key `dest` does not hold, or holds with an
// earlier `updated_at`, exactly as salvaged (every column's bytes and type,
// the time stamp too), in one transaction; the engine's codes, and on any
// failure nothing changes. A restore merges the salvage of a damaged vault
// into the backup's checked copy this way before it takes the copy's rows.
Status merge_newer_rows(const DbConnection& dest, const std::vector<SalvagedRow>& rows);

}  // namespace pelko::vault

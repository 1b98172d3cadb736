// What a set of stored rows holds as the user counts it, for choosing
// between a salvage and a backup: its records (this device's local values
// left out) and the latest time one of them was written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"
#include "vault/db/db_connection.h"
#include "vault/db/page_salvage.h"

namespace pelko::vault {

struct RecordTally {
  std::size_t records = 0;
  // The greatest `updated_at` of those records; empty when there are none.
  std::string newest;
};

RecordTally tally_rows(const std::vector<SalvagedRow>& rows);

// The same of the rows a database holds; the engine's codes.
Result<RecordTally> tally_records(const DbConnection& conn);

}  // namespace pelko::vault

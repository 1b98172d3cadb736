// Argument readers for the record lists of records_write. A record arrives as
// an object {entity, id, data} (members in any order, others ignored) or as an
// array [entity, id, data]; a record key as {entity, id} or [entity, id].
// Only the shape is checked here; the key rule and the data's kind are the
// vault's checks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/command_args.h"
#include "vault/db/stored_record.h"

namespace pelko::commands {

std::vector<vault::StoredRecord> read_records(CommandArgs& args, std::string_view key);
std::vector<vault::RecordKey> read_record_keys(CommandArgs& args, std::string_view key);

}  // namespace pelko::commands

// The unit the vault stores: one page record under its key (entity, id).
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pelko::vault {

// One record as the commands carry it. `data` keeps one value per member name
// and its object members in ascending byte order, so writing it out gives the
// same text for the same content.
struct StoredRecord {
  std::string entity;
  std::string id;
  nlohmann::json data;
};

// The key of a record to delete.
struct RecordKey {
  std::string entity;
  std::string id;
};

// The key rule: entity and id are each 1 to 200 bytes of UTF-8 without a
// control character (below U+0020, or U+007F to U+009F). Text that is not
// valid UTF-8 is refused as well.
bool valid_record_key(std::string_view entity, std::string_view id);

// {"entity", "id", "data"} in that order: the element form of records_list.
nlohmann::ordered_json serialize_stored_record(const StoredRecord& record);

}  // namespace pelko::vault

// The tables clients reach through "/rest/v1/", each with the fixed list of
// columns a client may name. Hidden columns are not in these lists, so no
// query can select, filter on or write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelko::server::rest {

enum class ColumnType { uuid, text, integer, bigint, boolean, timestamp };

struct Column {
  const char* name;
  ColumnType type;
};

struct TableSchema {
  const char* name;
  std::vector<Column> columns;
  std::vector<std::string> conflict_key;  // empty: no upsert

  const Column* column(std::string_view name) const;
};

// Null for a name outside the list.
const TableSchema* find_table(std::string_view name);

}  // namespace pelko::server::rest

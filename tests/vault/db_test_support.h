// Shared pieces of the record database tests: fixed keys, a new database
// and direct SQL for looking behind the interface.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"

namespace pelko::vault::testing {

using pelko::testing::read_text;
using pelko::testing::TempDir;
using pelko::testing::write_text;

inline std::array<std::uint8_t, 32> test_key(std::uint8_t seed) {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i * 7);
  return key;
}

// A new, migrated database under `key`.
inline DbConnection create_db(const std::filesystem::path& path, const std::array<std::uint8_t, 32>& key) {
  auto conn = open_encrypted_db(path, key, true);
  EXPECT_TRUE(conn.ok());
  return conn.ok() ? std::move(conn).value() : DbConnection{};
}

// Runs SQL directly and returns the first column of every row as text.
inline std::vector<std::string> query(const DbConnection& conn, const std::string& sql) {
  std::vector<std::string> rows;
  char* err = nullptr;
  sqlite3_exec(
      conn.get(), sql.c_str(),
      [](void* out, int, char** vals, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(vals[0] ? vals[0] : "<null>");
        return 0;
      },
      &rows, &err);
  EXPECT_EQ(err, nullptr) << err;
  sqlite3_free(err);
  return rows;
}

inline StoredRecord rec(std::string entity, std::string id, nlohmann::json data) {
  return StoredRecord{std::move(entity), std::move(id), std::move(data)};
}

// entity/id/data-text of every stored record, for before-and-after comparisons.
inline std::vector<std::string> snapshot(const DbConnection& conn) {
  return query(conn, "SELECT entity || '/' || id || '=' || data || '@' || updated_at FROM records ORDER BY entity, id");
}

// Every stored row as it lies in the table: the type and bytes of entity,
// id and data, in key order (updated_at left out).
inline std::vector<std::string> raw_rows(const DbConnection& conn) {
  return query(conn,
               "SELECT typeof(entity) || ':' || hex(entity) || '/' || typeof(id) || ':' || hex(id) || '/' || "
               "typeof(data) || ':' || hex(data) FROM records ORDER BY entity, id");
}

}  // namespace pelko::vault::testing

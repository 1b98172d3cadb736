// The roles and their write rights against the table the page is tested
// against too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "rest/tables/roles.h"

namespace {

using pelko::server::rest::is_role;
using pelko::server::rest::role_may_write;
using pelko::server::rest::role_writes_records;

TEST(Roles, MatchTheSharedTable) {
  std::ifstream in(PELKO_FIXTURES_DIR "/roles.json");
  const auto rows = nlohmann::json::parse(in);
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    const std::string role = row["rol"];
    SCOPED_TRACE(role);
    EXPECT_TRUE(is_role(role));
    bool writes_any = false;
    for (const char* entity : {"payments", "sources", "obligations", "labels", "owners"}) {
      const bool expected = row["yazar"] == "hepsi" ||
                            (row["yazar"].is_array() && std::find(row["yazar"].begin(), row["yazar"].end(), entity) != row["yazar"].end());
      EXPECT_EQ(role_may_write(role, entity), expected) << entity;
      writes_any = writes_any || expected;
    }
    EXPECT_EQ(role_writes_records(role), writes_any);
  }
  for (const char* other : {"", "Sahip", "sahip ", "yonetici"}) {
    EXPECT_FALSE(is_role(other)) << other;
    EXPECT_FALSE(role_writes_records(other)) << other;
  }
}

}  // namespace

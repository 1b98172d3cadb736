// The roles and their write rights, and the roles the migrated database
// admits for a membership, against the table the page is tested against too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "backend_fixture.h"
#include "rest/tables/roles.h"

namespace {

using pelko::server::rest::is_role;
using pelko::server::rest::role_may_write;
using pelko::server::rest::role_writes_records;

nlohmann::json shared_roles() {
  std::ifstream in(PELKO_FIXTURES_DIR "/roles.json");
  return nlohmann::json::parse(in);
}

const char* const kNotRoles[] = {"", "Sahip", "sahip ", "yonetici"};

TEST(Roles, MatchTheSharedTable) {
  const auto rows = shared_roles();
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
  for (const char* other : kNotRoles) {
    EXPECT_FALSE(is_role(other)) << other;
    EXPECT_FALSE(role_writes_records(other)) << other;
  }
}

// The membership table's role check is written out in the schema's first
// step, which a deployed database has already applied: it is held to the
// table here rather than built from it, and a role added later needs a step
// of its own.
TEST(Roles, TheDatabaseAdmitsExactlyTheSharedRoles) {
  const auto cluster = pelko::server::testing::test_cluster();
  if (!cluster) GTEST_SKIP() << "no PostgreSQL: set PELKO_TEST_PG";
  pelko::server::testing::TestDatabase db(*cluster);
  pqxx::connection connection(db.conninfo());
  // Whether a membership with `role` may be stored, in a unit made for it;
  // nothing is committed.
  auto admits = [&](const std::string& role) {
    pqxx::work t(connection);
    const std::string unit = "00000000-0000-4000-8000-00000000000a";
    const std::string someone = "00000000-0000-4000-8000-00000000000b";
    t.exec_params("INSERT INTO birimler (id, olusturan, olusturma) VALUES ($1, $2, now())", unit, someone);
    try {
      t.exec_params("INSERT INTO uyelikler (birim, eposta, rol, davet_eden, olusturma) VALUES ($1, 'uye@example.com', $2, $3, now())",
                    unit, role, someone);
      return true;
    } catch (const pqxx::check_violation&) {
      return false;
    }
  };
  for (const auto& row : shared_roles()) EXPECT_TRUE(admits(row["rol"])) << row["rol"];
  for (const char* other : kNotRoles) EXPECT_FALSE(admits(other)) << '"' << other << '"';
}

}  // namespace

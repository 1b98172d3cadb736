#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

// Guards the build: without the codec compiled in, PRAGMA key is silently
// ignored and every "encrypted" file is plaintext.
TEST(SqlcipherBuild, ReportsACipherVersion) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  std::string version;
  sqlite3_exec(
      db, "PRAGMA cipher_version;",
      [](void* out, int n, char** vals, char**) {
        if (n > 0 && vals[0]) *static_cast<std::string*>(out) = vals[0];
        return 0;
      },
      &version, nullptr);
  sqlite3_close(db);
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(version.substr(0, 2), "4.");
}

#include <limits>
#include <new>

#include "db_test_support.h"
#include "vault/db/rekey_export.h"

namespace pelko::vault {
namespace {

using nlohmann::json;
using testing::create_db;
using testing::query;
using testing::read_text;
using testing::rec;
using testing::TempDir;
using testing::test_key;
using testing::write_text;

std::vector<std::string> listed_keys(const DbConnection& conn) {
  std::vector<std::string> keys;
  auto records = list_records(conn);
  EXPECT_TRUE(records.ok());
  if (records.ok()) {
    for (const auto& r : *records) keys.push_back(r.entity + "/" + r.id + "=" + r.data.dump());
  }
  return keys;
}

TEST(DbRekey, OnlyTheNewKeyOpensTheDatabase) {
  TempDir dir;
  const auto path = dir / "tesmaron.db";
  {
    auto conn = create_db(path, test_key(1));
    ASSERT_TRUE(write_records(conn, {rec("owners", "o1", {{"n", 1}})}, {}).ok());
    ASSERT_TRUE(rekey_database(conn, test_key(2)).ok());
    EXPECT_EQ(listed_keys(conn), std::vector<std::string>{R"(owners/o1={"n":1})"});
  }
  auto old_key = open_encrypted_db(path, test_key(1), false);
  ASSERT_FALSE(old_key.ok());
  EXPECT_EQ(old_key.error(), VaultError::db_key_wrong);
  auto new_key = open_encrypted_db(path, test_key(2), false);
  ASSERT_TRUE(new_key.ok());
  EXPECT_EQ(listed_keys(*new_key), std::vector<std::string>{R"(owners/o1={"n":1})"});
}

class DbExport : public ::testing::Test {
 protected:
  void SetUp() override {
    conn_ = create_db(dir_ / "tesmaron.db", test_key(1));
    ASSERT_TRUE(write_records(conn_, {rec("owners", "o1", {{"n", 1}}), rec("payments", "p1", {{"amount", 250}})}, {}).ok());
  }

  TempDir dir_;
  DbConnection conn_;
};

TEST_F(DbExport, CopyOpensUnderTheExportKeyWithTheSameRecordsAndVersion) {
  const auto copy_path = dir_ / "export.db";
  ASSERT_TRUE(export_database_copy(conn_, copy_path, test_key(9)).ok());
  // The main database stays usable and the copy is detached: a second export works.
  ASSERT_TRUE(export_database_copy(conn_, dir_ / "export2.db", test_key(8)).ok());
  EXPECT_EQ(query(conn_, "PRAGMA database_list").size(), 1u);

  auto plain = is_plaintext_sqlite(copy_path);
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(*plain);
  EXPECT_FALSE(open_encrypted_db(copy_path, test_key(1), false).ok());
  auto copy = open_encrypted_db(copy_path, test_key(9), false);
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(listed_keys(*copy), listed_keys(conn_));
  EXPECT_EQ(query(*copy, "PRAGMA user_version"), std::vector<std::string>{"1"});
}

TEST_F(DbExport, CopiesTheSchemaVersionAsStored) {
  // A version the copy's own migration would not produce shows it was copied.
  query(conn_, "PRAGMA user_version = 7");
  const auto copy_path = dir_ / "export.db";
  ASSERT_TRUE(export_database_copy(conn_, copy_path, test_key(9)).ok());
  auto copy = open_encrypted_db(copy_path, test_key(9), false);
  ASSERT_FALSE(copy.ok());
  EXPECT_EQ(copy.error(), VaultError::db_too_new);
}

TEST_F(DbExport, AWholeCopyNoLongerHoldsItsSourceAndFinishesWithoutIt) {
  // The day's backup finishes its copy on its own thread while commands use
  // and close the vault's connection, so the copy must let go of the source
  // with its last step. The source is held in storage of its own: once it is
  // closed here its destructor must not close it again.
  auto opened = open_encrypted_db(dir_ / "tesmaron.db", test_key(1), false);
  ASSERT_TRUE(opened.ok());
  alignas(DbConnection) unsigned char storage[sizeof(DbConnection)];
  const auto* source = new (storage) DbConnection(std::move(*opened));
  auto copy = DatabaseCopy::start(*source, dir_ / "export.db", test_key(9));
  ASSERT_TRUE(copy.ok());
  const auto whole = copy->step(DatabaseCopy::kAllPages);
  ASSERT_TRUE(whole.ok());
  ASSERT_TRUE(*whole);
  // A connection a copy still reads from refuses this close as busy.
  ASSERT_EQ(sqlite3_close(source->get()), SQLITE_OK);

  ASSERT_TRUE(copy->finish(std::numeric_limits<std::uint64_t>::max()).ok());
  auto copied = open_encrypted_db(dir_ / "export.db", test_key(9), false);
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(listed_keys(*copied), listed_keys(conn_));
}

TEST_F(DbExport, RefusesDestinationsItCannotCreateAsNewFiles) {
  const auto existing = dir_ / "existing.db";
  write_text(existing, "keep me");
  std::filesystem::create_symlink(dir_ / "target-of-link.db", dir_ / "link.db");

  struct Case {
    const char* name;
    std::filesystem::path path;
  };
  const Case cases[] = {
      {"existing file", existing},
      {"dangling link", dir_ / "link.db"},
      {"missing folder", dir_ / "no-such-folder" / "export.db"},
      {"name that is not UTF-8", dir_ / "export-\xFF.db"},
  };
  for (const auto& c : cases) {
    const Status got = export_database_copy(conn_, c.path, test_key(9));
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error(), VaultError::io) << c.name;
  }
  EXPECT_EQ(read_text(existing), "keep me");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "target-of-link.db"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "export-\xFF.db"));
  EXPECT_EQ(query(conn_, "PRAGMA database_list").size(), 1u);
}

}  // namespace
}  // namespace pelko::vault

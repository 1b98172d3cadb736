// A database damaged under an open connection that lists a row only a newer
// program reads. Such a listing checks the whole file, and keeps the check's
// pass only while the file is as it passed: a write through the connection,
// a commit through another one, an open, or a read that meets the damaged
// page finds the damage at the next listing.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db_test_support.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::create_db;
using testing::query;
using testing::rec;
using testing::TempDir;
using testing::test_key;

constexpr std::size_t kPage = 4096;
const auto kKey = test_key(3);

// Forty records, a row as a newer program could store it (its data a BLOB),
// and, written last, a record too large for one page: its overflow pages end
// the file.
void fill(const DbConnection& conn) {
  std::vector<StoredRecord> statements;
  for (int i = 0; i < 40; ++i) statements.push_back(rec("statements", "s" + std::to_string(i), {{"note", std::string(400, 'x')}}));
  ASSERT_TRUE(write_records(conn, statements, {}).ok());
  query(conn, "INSERT INTO records VALUES ('obligations', 'yeni', x'7b7d', '2030-01-01T00:00:00.000Z')");
  ASSERT_TRUE(write_records(conn, {rec("yerel", "buyuk", {{"v", std::string(12000, 'y')}})}, {}).ok());
}

// One byte of the file's last page changed in place, under the open
// connection.
void damage_last_page(const fs::path& path) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  const auto at = static_cast<std::streamoff>(fs::file_size(path) - kPage / 2);
  char byte = 0;
  file.seekg(at).read(&byte, 1);
  byte = static_cast<char>(byte ^ 0x10);
  file.seekp(at).write(&byte, 1);
}

// What a listing answers: "listed", or the code of its failure explained as
// the records_list command explains it.
std::string listing_answer(DbConnection& conn) {
  const auto listed = list_records_json(conn);
  if (listed) return "listed";
  return std::string(error_code_name(explain_failure(conn, listed.error())));
}

TEST(DbListingDamage, ACheckPassedIsKeptOnlyWhileTheFileIsAsItPassed) {
  struct Case {
    const char* name;
    // The large record stays, and its last page is the one damaged; else it
    // is deleted first, and the page damaged is a free one no listing reads.
    bool damage_under_a_record;
    std::function<void(DbConnection& conn, const fs::path& path)> then;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"nothing else happens", false, [](DbConnection&, const fs::path&) {}, "listed"},
      {"a write through the connection", false,
       [](DbConnection& conn, const fs::path&) {
         ASSERT_TRUE(write_records(conn, {rec("yerel", "a", {{"v", 1}})}, {}).ok());
       },
       "db_damaged"},
      {"a commit through another connection", false,
       [](DbConnection&, const fs::path& path) {
         auto other = open_encrypted_db(path, kKey, false);
         ASSERT_TRUE(other.ok());
         ASSERT_TRUE(write_records(*other, {rec("yerel", "b", {{"v", 2}})}, {}).ok());
       },
       "db_damaged"},
      {"the file opened again", false,
       [](DbConnection& conn, const fs::path& path) {
         conn.close();
         auto again = open_encrypted_db(path, kKey, false);
         ASSERT_TRUE(again.ok());
         conn = std::move(again).value();
       },
       "db_damaged"},
      // As in a vault larger than the engine's page cache.
      {"the damaged page read again from the file", true,
       [](DbConnection& conn, const fs::path&) { sqlite3_db_release_memory(conn.get()); }, "db_damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path path = dir.path() / "tesmaron.db";
    DbConnection conn = create_db(path, kKey);
    fill(conn);
    if (!c.damage_under_a_record) {
      ASSERT_TRUE(write_records(conn, {}, {{"yerel", "buyuk"}}).ok());
    }
    const auto listed = list_records_json(conn);
    ASSERT_TRUE(listed.ok());
    ASSERT_NE(listed->find(R"("unreadable":"not_text")"), std::string::npos);

    damage_last_page(path);
    c.then(conn, path);
    EXPECT_EQ(listing_answer(conn), c.want);
    // The damage is there in every case.
    const Status whole = check_whole(conn);
    EXPECT_TRUE(!whole.ok() && whole.error() == VaultError::db_damaged);
  }
}

}  // namespace
}  // namespace pelko::vault

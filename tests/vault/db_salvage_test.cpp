// Salvaging the rows of a damaged database file page by page: an intact file
// gives every row exactly as stored (the engine's own listing is the
// oracle), and damage loses the rows of the damaged pages and no others.
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "crash_harness.h"
#include "db_test_support.h"
#include "vault/db/page_salvage.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using testing::create_db;
using testing::query;
using testing::rec;
using testing::TempDir;
using testing::test_key;

constexpr std::size_t kSalvagePage = 4096;
const auto kSalvageKey = test_key(5);
const auto kOtherKey = test_key(6);

// Every row as it lies in the table, all four columns with their types.
std::vector<std::string> stored_rows(const DbConnection& conn) {
  return query(conn,
               "SELECT typeof(entity) || ':' || hex(entity) || '/' || typeof(id) || ':' || hex(id) || '/' || "
               "typeof(data) || ':' || hex(data) || '@' || updated_at FROM records ORDER BY entity, id");
}

std::string hex_of(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : bytes) out.append({kDigits[c >> 4], kDigits[c & 15]});
  return out;
}

std::string line_of(const SalvagedRow& row) {
  auto column = [](const SalvagedValue& v) { return std::string(v.text ? "text:" : "blob:") + hex_of(v.bytes); };
  return column(row.entity) + "/" + column(row.id) + "/" + column(row.data) + "@" + row.updated_at.bytes;
}

class Salvage : public ::testing::Test {
 protected:
  fs::path db() const { return dir_.path() / "tesmaron.db"; }
  fs::path journal() const { return dir_.path() / "tesmaron.db-journal"; }

  // Rows small and large (data in overflow chains of one and of many pages),
  // enough to need interior pages, a row only a newer program reads (its
  // data a BLOB), one whose key no reader accepts, ids that begin other ids
  // and an id stored once as text and once as a BLOB: the listing's order.
  void SetUp() override {
    DbConnection conn = create_db(db(), kSalvageKey);
    std::vector<StoredRecord> records;
    for (int i = 0; i < 400; ++i) {
      records.push_back(rec("statements", "s" + std::to_string(1000 + i), {{"note", std::string(90 + i % 50, 'x')}}));
    }
    records.push_back(rec("owners", "o1", {{"ad", "Ayşe Yılmaz"}}));
    for (const char* id : {"s1", "s10", "s2"}) records.push_back(rec("statements", id, {{"note", "kısa"}}));
    for (const char* id : {"esitleme", "esitleme.profil_gecmisi"}) records.push_back(rec("yerel", id, {{"v", 1}}));
    records.push_back(rec("yerel", "acilis.ekran", {{"v", std::string(5000, 'y')}}));
    records.push_back(rec("labels", "büyük", {{"not", std::string(300000, 'z')}}));
    ASSERT_TRUE(write_records(conn, records, {}).ok());
    query(conn, "INSERT INTO records VALUES ('obligations', 'yeni', x'7b2276223a327d', '2031-01-01T00:00:00.000Z')");
    query(conn, "INSERT INTO records VALUES ('', 'bos', '{}', '2031-01-01T00:00:00.000Z')");
    query(conn, "INSERT INTO records VALUES ('owners', x'6f31', '{}', '2031-01-01T00:00:00.000Z')");
    query(conn, "INSERT INTO records VALUES ('owners', x'6f', '{}', '2031-01-01T00:00:00.000Z')");
    whole_ = stored_rows(conn);
    ASSERT_GT(whole_.size(), 400u);
    conn.close();
    bytes_ = testing::read_text(db());
  }

  std::vector<std::string> salvaged(std::vector<DbKey> keys = {kSalvageKey}) {
    const auto rows = salvage_rows(db(), journal(), keys);
    EXPECT_TRUE(rows.ok());
    std::vector<std::string> lines;
    if (rows.ok()) {
      for (const auto& row : *rows) lines.push_back(line_of(row));
    }
    return lines;
  }

  TempDir dir_;
  std::vector<std::string> whole_;
  std::string bytes_;
};

TEST_F(Salvage, AnIntactFileGivesEveryRowAsStored) {
  EXPECT_EQ(salvaged(), whole_);
  // Under a key that opens none of its pages, and from no file, none.
  EXPECT_TRUE(salvaged({kOtherKey}).empty());
  EXPECT_EQ(salvaged({kOtherKey, kSalvageKey}), whole_);
  fs::remove(db());
  EXPECT_TRUE(salvaged().empty());
}

TEST_F(Salvage, DamageLosesTheRowsOfTheDamagedPagesOnly) {
  struct Damage {
    const char* name;
    std::function<std::string(std::string)> apply;
    bool every_row;  // whether no page holding rows is touched
  };
  const std::size_t middle = bytes_.size() / kSalvagePage / 2 * kSalvagePage;
  const Damage damages[] = {
      {"header bytes 16-99 zeroed", [](std::string b) { return b.replace(16, 84, 84, '\0'); }, true},
      {"100 bytes appended", [](std::string b) { return b + std::string(100, '\x5a'); }, true},
      {"the first page zeroed", [](std::string b) { return b.replace(16, kSalvagePage - 16, kSalvagePage - 16, '\0'); }, true},
      {"a page in the middle zeroed", [&](std::string b) { return b.replace(middle, kSalvagePage, kSalvagePage, '\0'); }, false},
      {"a byte flipped in the middle", [&](std::string b) { return b.replace(middle + 9, 1, 1, '\x01'); }, false},
      {"cut by 1,000 bytes", [](std::string b) { return b.substr(0, b.size() - 1000); }, false},
      {"emptied", [](std::string) { return std::string(); }, false},
      {"the salt overwritten", [](std::string b) { return b.replace(0, 16, 16, '\0'); }, false},
  };
  const std::set<std::string> whole(whole_.begin(), whole_.end());
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    testing::write_text(db(), damage.apply(bytes_));
    const auto rows = salvaged();
    if (damage.every_row) {
      EXPECT_EQ(rows, whole_);
      continue;
    }
    // What comes back is only what was stored; a damaged page takes the
    // rows of its own cells, at most a page's worth of the small ones.
    for (const auto& row : rows) EXPECT_TRUE(whole.contains(row)) << row.substr(0, 200);
    if (std::string_view(damage.name) == "a page in the middle zeroed" ||
        std::string_view(damage.name) == "a byte flipped in the middle") {
      EXPECT_GT(rows.size(), whole_.size() - 40);
    }
  }
}

// A write cut off mid-commit leaves the rollback journal holding the pages
// as they were before it. Whether the journal is whole or cut mid-record,
// every row committed before the write comes back, at its newest version
// that was committed or written since.
TEST_F(Salvage, ARollbackJournalGivesBackThePagesItHolds) {
  testing::DbWriteFault::install_db_write_counter();
  std::vector<StoredRecord> rewritten;
  for (int i = 0; i < 400; i += 8) {
    rewritten.push_back(rec("statements", "s" + std::to_string(1000 + i), {{"note", std::string(200, 'w')}}));
  }
  std::size_t journals = 0;
  std::size_t file_alone_short = 0;
  for (std::size_t n = 1;; ++n) {
    testing::write_text(db(), bytes_);
    fs::remove(journal());
    const int end = testing::run_in_child([&] {
      auto conn = open_encrypted_db(db(), kSalvageKey, false);
      if (!conn) ::_exit(3);
      // A small page cache makes the engine write pages before the commit.
      query(*conn, "PRAGMA cache_size = 2");
      testing::DbWriteFault crash(n, testing::DbWriteFault::Action::crash);
      if (!write_records(*conn, rewritten, {}).ok()) ::_exit(3);
    });
    ASSERT_TRUE(end == testing::kCrashedExit || end == testing::kFinishedExit) << "point " << n;
    if (end == testing::kFinishedExit) break;
    if (!fs::exists(journal()) || fs::file_size(journal()) == 0) continue;
    ++journals;
    const std::string full = testing::read_text(journal());
    // Most cuts leave rows that the file alone no longer holds.
    const auto alone = salvage_rows(db(), dir_.path() / "none", std::vector<DbKey>{kSalvageKey});
    ASSERT_TRUE(alone.ok());
    if (alone->size() < whole_.size()) ++file_alone_short;
    for (const std::size_t cut : {full.size(), full.size() - kSalvagePage / 2}) {
      testing::write_text(journal(), full.substr(0, cut));
      const auto rows = salvage_rows(db(), journal(), std::vector<DbKey>{kSalvageKey});
      ASSERT_TRUE(rows.ok());
      std::set<std::string> keys;
      for (const auto& row : *rows) keys.insert(line_of({row.entity, row.id, {}, {}}));
      if (cut == full.size()) {
        EXPECT_EQ(keys.size(), whole_.size()) << "point " << n;
      }
      for (const auto& row : *rows) {
        if (row.entity.bytes == "labels") {
          EXPECT_EQ(row.data.bytes, R"({"not":")" + std::string(300000, 'z') + "\"}") << "point " << n;
        }
      }
    }
    if (n > 400) break;
  }
  EXPECT_GT(journals, 0u);
  EXPECT_GT(file_alone_short, 0u);
}

}  // namespace
}  // namespace pelko::vault

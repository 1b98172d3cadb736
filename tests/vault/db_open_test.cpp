/*
 * Opens real files in temporary directories with open_encrypted_db and is_plaintext_sqlite and
 * checks what they accept, refuse and leave behind. Files are made by create_db, by the engine
 * without a key, or as raw bytes, and then go to the function under test. Refusals are compared
 * with an expected error, and the file is read before and after, because a failed open must not
 * change it. Where a test makes a database and opens it again, the first connection goes out of
 * scope in between.
 */
#include <sqlite3.h>

#include "db_test_support.h"

namespace pelko::vault {
namespace {

using testing::create_db;
using testing::query;
using testing::read_text;
using testing::TempDir;
using testing::test_key;
using testing::write_text;

constexpr char kPlainHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes

// A database written by the engine without any key: the unencrypted form.
void make_plaintext_db(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // SQLite writes nothing to a new file until the first change, so the table and row are what put
  // the plain header on disk.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST(DbOpen, NewDatabaseIsEncryptedMigratedAndReopens) {
  TempDir dir;
  const auto path = dir / "tesmaron.db";
  {
    auto conn = create_db(path, test_key(1));
    EXPECT_EQ(query(conn, "PRAGMA user_version"), std::vector<std::string>{"1"});
    // sqlite_master keeps the CREATE statement as it was written, so even a change of indentation
    // in the schema fails here. A WITHOUT ROWID table has no separate entry for its primary key,
    // hence the single row.
    EXPECT_EQ(query(conn, "SELECT sql FROM sqlite_master"),
              std::vector<std::string>{"CREATE TABLE records (\n"
                                       "        entity TEXT NOT NULL,\n"
                                       "        id TEXT NOT NULL,\n"
                                       "        data TEXT NOT NULL,\n"
                                       "        updated_at TEXT NOT NULL,\n"
                                       "        PRIMARY KEY (entity, id)\n"
                                       "    ) WITHOUT ROWID"});
    // These three settings belong to the connection and are not stored in the file, so they show
    // what opening sets up.
    EXPECT_EQ(query(conn, "PRAGMA busy_timeout"), std::vector<std::string>{"5000"});
    EXPECT_EQ(query(conn, "PRAGMA secure_delete"), std::vector<std::string>{"1"});
    EXPECT_EQ(query(conn, "PRAGMA foreign_keys"), std::vector<std::string>{"1"});
    ASSERT_TRUE(write_records(conn, {testing::rec("owners", "o1", {{"name", "Ayşe"}})}, {}).ok());
  }
  // An encrypted file begins with a salt instead of the fixed text. Only the 15 visible characters
  // are compared.
  EXPECT_NE(read_text(path).substr(0, 15), std::string(kPlainHeader, 15));

  auto again = open_encrypted_db(path, test_key(1), false);
  ASSERT_TRUE(again.ok());
  auto records = list_records(*again);
  ASSERT_TRUE(records.ok());
  ASSERT_EQ(records->size(), 1u);
  EXPECT_EQ((*records)[0].data["name"], "Ayşe");
}

TEST(DbOpen, RefusesWhatItMustNotOpen) {
  TempDir dir;
  const auto good = dir / "good.db";
  // The returned connection is a temporary, destroyed at the end of this statement, before any
  // case opens the file.
  create_db(good, test_key(1));

  const auto plain = dir / "plain.db";
  make_plaintext_db(plain);

  // Too short to hold a first page: damaged, whatever the key.
  const auto short_file = dir / "short.db";
  write_text(short_file, "0123456789");
  const auto empty_file = dir / "empty.db";
  write_text(empty_file, "");

  // A vault of many pages cut short: its first page still opens with the key.
  const auto large = dir / "large.db";
  {
    auto conn = create_db(large, test_key(1));
    std::vector<StoredRecord> many;
    // 64 records of 900 characters hold 57,600 bytes of text, more than 14 pages of 4096, so both
    // cuts below drop whole pages.
    for (int i = 0; i < 64; ++i) many.push_back(testing::rec("notes", std::to_string(i), {{"t", std::string(900, 'x')}}));
    ASSERT_TRUE(write_records(conn, many, {}).ok());
  }
  const std::string whole = read_text(large);
  const auto one_page = dir / "one-page.db";
  write_text(one_page, whole.substr(0, 4096));
  const auto half = dir / "half.db";
  // Integer division rounds the half down to a page boundary: 21 pages are 86,016 bytes, half is
  // 43,008, and 43,008 / 4096 * 4096 keeps 40,960, ten pages. No page is torn, so the only damage
  // is the missing ones.
  write_text(half, whole.substr(0, whole.size() / 2 / 4096 * 4096));

  struct Case {
    const char* name;
    std::filesystem::path path;
    std::uint8_t key_seed;
    bool create;
    VaultError want;
  };
  // The half file gives db_damaged under its own key but db_key_wrong under another, so a wrong
  // key is reported ahead of missing pages.
  const Case cases[] = {
      {"missing without create", dir / "absent.db", 1, false, VaultError::db_missing},
      {"plaintext", plain, 1, false, VaultError::db_plaintext},
      {"plaintext, even with create", plain, 1, true, VaultError::db_plaintext},
      {"another key", good, 2, false, VaultError::db_key_wrong},
      {"shorter than a page", short_file, 1, false, VaultError::db_damaged},
      {"empty, so no vault can be in it", empty_file, 1, false, VaultError::db_damaged},
      {"cut to its first page", one_page, 1, false, VaultError::db_damaged},
      {"cut to half", half, 1, false, VaultError::db_damaged},
      {"cut short, under another key", half, 2, false, VaultError::db_key_wrong},
  };
  for (const auto& c : cases) {
    const std::string before = read_text(c.path);
    auto conn = open_encrypted_db(c.path, test_key(c.key_seed), c.create);
    ASSERT_FALSE(conn.ok()) << c.name;
    EXPECT_EQ(conn.error(), c.want) << c.name;
    EXPECT_EQ(read_text(c.path), before) << c.name;
  }
  // SQLite can create a file just by opening its path, so the absence is checked on the file
  // system itself.
  EXPECT_FALSE(std::filesystem::exists(dir / "absent.db"));
}

TEST(DbOpen, NewerSchemaIsRefusedAndLeftUnchanged) {
  TempDir dir;
  const auto path = dir / "tesmaron.db";
  {
    auto conn = create_db(path, test_key(1));
    // One above the version a new database carries, as the first test reads it.
    query(conn, "PRAGMA user_version = 2");
  }
  const std::string before = read_text(path);
  auto conn = open_encrypted_db(path, test_key(1), false);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ(conn.error(), VaultError::db_too_new);
  EXPECT_EQ(read_text(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "tesmaron.db-journal"));
}

TEST(DbOpen, PlaintextTestReadsOnlyTheHeader) {
  TempDir dir;
  // The explicit length takes in the terminating zero, which a plain C string conversion would
  // drop. The third case differs from the first by that byte alone.
  const std::string header(kPlainHeader, 16);
  struct Case {
    const char* name;
    std::string bytes;
    bool want;
  };
  const Case cases[] = {
      {"exact header", header, true},
      {"header and more", header + "rest of page", true},
      {"header without its zero byte", header.substr(0, 15), false},
      {"other bytes", std::string(4096, 'x'), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    const auto path = dir / "f.db";
    write_text(path, c.bytes);
    auto got = is_plaintext_sqlite(path);
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
  // A missing file is a plain "no", while a folder, which exists but cannot be read as a file, is
  // an error.
  auto missing = is_plaintext_sqlite(dir / "absent.db");
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(*missing);

  auto folder = is_plaintext_sqlite(dir.path());
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), VaultError::io);
}

TEST(DbOpen, KeyLiteralIsTheRawKeyInLowerCaseHex) {
  std::array<std::uint8_t, 32> key{};
  // The bytes run from 0xF0 to 0xFF and then wrap: i = 16 gives 0x100, which the cast cuts to
  // 0x00. The expected text so covers letters, digits and bytes that need a leading zero.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xF0 + i);
  EXPECT_EQ(sqlcipher_key_literal(key).text(),
            "x'f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff000102030405060708090a0b0c0d0e0f'");
}

}  // namespace
}  // namespace pelko::vault

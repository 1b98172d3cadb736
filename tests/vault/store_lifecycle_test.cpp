/*
 * Takes a vault through its life in a real folder: creation, opening, locking, the repair of
 * interrupted work, and wiping. The tests arrange the files by hand or break a chosen file-system
 * step, then check the returned error, the state of store_ and what is left on disk. Creating,
 * wiping or failing to open leaves the state held, a successful open makes it open, and lock_vault
 * returns it to idle. The loops over failing steps first run the operation with a fault of 0,
 * which breaks nothing and counts the steps, and then repeat it in a new or refilled folder for
 * each step they cover.
 */
#include <algorithm>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/fs_faults.h"
#include "base/log.h"
#include "store_test_support.h"
#include "vault/crypto/key_hierarchy.h"
#include "vault/db/open_db.h"
#include "vault/db/records.h"
#include "vault/db/rekey_export.h"
#include "vault/store/store_warnings.h"
#include "vault/store/vault_create.h"
#include "vault/store/vault_open.h"
#include "vault/store/vault_wipe.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::StoreTest;
using testing::write_text;

// Adds no setup of its own: a test starts without a data folder, and one that needs records calls
// use_sample_vault() itself.
class VaultLifecycle : public StoreTest {};

TEST_F(VaultLifecycle, CreateMakesALockedVaultThatOpens) {
  ASSERT_FALSE(fs::exists(data()));
  ASSERT_TRUE(create_vault(store_).ok());
  // Creating does not open the vault; that takes a separate call, further down.
  EXPECT_EQ(vault_state(store_), VaultState::held);
  for (const char* name : {"tesmaron.lock", "tesmaron.db", "keys.json"}) {
    // Owner-only: no other account may read a vault file.
    EXPECT_EQ(fs::status(data() / name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
  }
  // The pending name marks a creation that was cut short, so a finished one must not leave it
  // behind.
  EXPECT_FALSE(fs::exists(data() / "keys.json.pending"));
  EXPECT_EQ(read_text(data() / "tesmaron.lock"), "");
  EXPECT_EQ(create_vault(store_).error(), VaultError::already_exists);

  int backups = 0;
  store_.backups.auto_backup = [&](VaultStore& s) {
    // The hook runs when the vault is already unlocked, so a backup can use the open store.
    EXPECT_TRUE(s.unlocked.has_value());
    ++backups;
  };
  ASSERT_TRUE(open_with_device_key(store_).ok());
  EXPECT_EQ(vault_state(store_), VaultState::open);
  EXPECT_TRUE(records().empty());
  // A second open does nothing at all: no second backup attempt.
  ASSERT_TRUE(open_with_device_key(store_).ok());
  EXPECT_EQ(backups, 1);

  lock_vault(store_);
  EXPECT_EQ(vault_state(store_), VaultState::idle);
  lock_vault(store_);  // locking a locked vault is no error
}

// The files of an open vault removed by hand: the new vault must not go on
// writing through the old connection into a file that no longer has a name.
TEST_F(VaultLifecycle, CreateLocksAVaultWhoseFilesAreGone) {
  use_sample_vault();
  ASSERT_TRUE(open_with_device_key(store_).ok());
  // Removing an open file on Linux only takes away its name; the old connection could go on
  // writing to it unnoticed.
  fs::remove(data() / "tesmaron.db");
  fs::remove(data() / "keys.json");
  ASSERT_TRUE(create_vault(store_).ok());
  EXPECT_EQ(vault_state(store_), VaultState::held);
  ASSERT_TRUE(open_with_device_key(store_).ok());
  // The sample's records must not show up, neither through the old connection nor from the new
  // file.
  EXPECT_TRUE(records().empty());
}

// SQLite replays a journal or write-ahead log it finds beside a database of the same name. Left in
// place, the side file of the removed database would be applied to the new one and damage it.
TEST_F(VaultLifecycle, CreateIgnoresSideFilesOfARemovedDatabase) {
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "write-ahead log" : "rollback journal");
    // Clears the vault of the previous round. In the first round there is nothing to wipe, which
    // must succeed as well.
    ASSERT_TRUE(wipe_vault(store_, true).ok());
    testing::leave_side_file_of_a_removed_database(data(), wal);
    // A side file alone does not count as a vault: the status is a plain false and not an error.
    ASSERT_EQ(vault_paths_status(data()).value(), false);

    ASSERT_TRUE(create_vault(store_).ok());
    const Status opened = open_with_device_key(store_);
    ASSERT_TRUE(opened.ok()) << error_code_name(opened.error());
    EXPECT_TRUE(records().empty());
    // Writing and reopening shows that the new database also works with side files of its own,
    // beyond opening once while empty.
    ASSERT_TRUE(write_records(store_.unlocked->conn, {{"owners", "o1", {{"ad", "Ayşe"}}}}, {}).ok());
    lock_vault(store_);
    EXPECT_EQ(records_after_reopen(), std::vector<std::string>{R"(owners/o1={"ad":"Ayşe"})"});
  }
}

// A database without its key file is reported as an error of its own, not as an absent vault.
// Otherwise creation would go ahead and replace records that a recovered keys.json could still
// open.
TEST_F(VaultLifecycle, DatabaseWithoutKeyFileIsKeysMissingEverywhere) {
  use_sample_vault();
  fs::remove(data() / "keys.json");
  EXPECT_EQ(vault_paths_status(data()).error(), VaultError::keys_missing);
  EXPECT_EQ(create_vault(store_).error(), VaultError::keys_missing);
  EXPECT_EQ(open_with_device_key(store_).error(), VaultError::keys_missing);
  EXPECT_EQ(vault_state(store_), VaultState::held);
  EXPECT_TRUE(fs::exists(data() / "tesmaron.db"));
}

TEST_F(VaultLifecycle, PendingKeyFileIsSettled) {
  // Beside the database it completes an interrupted creation.
  use_sample_vault();
  // Recreates the moment before a creation gives the key file its final name.
  fs::rename(data() / "keys.json", data() / "keys.json.pending");
  // The vault already counts as existing here, although only the next open puts the key file in
  // place.
  EXPECT_TRUE(*vault_paths_status(data()));
  ASSERT_TRUE(open_with_device_key(store_).ok());
  EXPECT_EQ(records(), testing::sample_vault().records);
  EXPECT_FALSE(fs::exists(data() / "keys.json.pending"));
  lock_vault(store_);

  // Beside an existing key file it is left alone.
  write_text(data() / "keys.json.pending", "andere");
  ASSERT_TRUE(open_with_device_key(store_).ok());
  // The text is no valid key file, so this also shows that the open did not use it.
  EXPECT_EQ(read_text(data() / "keys.json.pending"), "andere");
}

// Without a database no records depend on a pending key file, so it is a leftover. Both opening
// and creating have to get past it.
TEST_F(VaultLifecycle, PendingKeyFileWithoutDatabaseIsRemoved) {
  fs::create_directories(data());
  write_text(data() / "keys.json.pending", "x");
  EXPECT_EQ(open_with_device_key(store_).error(), VaultError::not_initialized);
  EXPECT_FALSE(fs::exists(data() / "keys.json.pending"));

  write_text(data() / "keys.json.pending", "x");
  ASSERT_TRUE(create_vault(store_).ok());
  // The new vault has to write keys of its own and must not adopt the pending content.
  EXPECT_NE(read_text(data() / "keys.json"), "x");
}

TEST_F(VaultLifecycle, FailedOpenKeepsTheInstanceLockAndStaysLocked) {
  use_sample_vault();
  // Valid JSON without any of the fields, so the open gets as far as reading the keys and fails
  // there.
  write_text(data() / "keys.json", "{}");
  EXPECT_EQ(open_with_device_key(store_).error(), VaultError::keys_corrupt);
  EXPECT_EQ(vault_state(store_), VaultState::held);
}

// A key file whose metadata cannot be read might be a vault: creating there
// is refused, and nothing is written.
TEST_F(VaultLifecycle, CreateRefusesWhatItCannotLookAt) {
  fs::create_directories(data());
  // A link that points to itself: looking it up fails with an error instead of reporting that
  // nothing is there, and it does so for root too.
  fs::create_symlink("keys.json", data() / "keys.json");
  EXPECT_EQ(create_vault(store_).error(), VaultError::io);
  EXPECT_FALSE(fs::exists(data() / "tesmaron.db"));
}

// create_database takes ready-made keys from its caller, so it must itself refuse a folder that
// already holds a vault.
TEST_F(VaultLifecycle, CreateDatabaseNeverReplacesAVault) {
  use_sample_vault();
  const std::string keys_before = read_text(data() / "keys.json");
  const std::string db_before = read_text(data() / "tesmaron.db");
  const SecretKey amk = SecretKey::random();
  auto wrap = build_recovery_wrap(amk, "0123456789ABCDEFGHJKMNPQ", random_salt(), testing::kCheapKdf);
  ASSERT_TRUE(wrap.ok());
  EXPECT_EQ(create_database(store_, amk, std::move(*wrap), {}).error(), VaultError::already_exists);
  EXPECT_EQ(read_text(data() / "keys.json"), keys_before);
  EXPECT_EQ(read_text(data() / "tesmaron.db"), db_before);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(data())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  // The list is exact: the refused call leaves no temporary file and not even a lock file.
  EXPECT_EQ(names, (std::vector<std::string>{"keys.json", "tesmaron.db"}));
}

TEST_F(VaultLifecycle, CreatedRecordsAreStored) {
  // One whole number and one fraction, to show that both come back in the form they were stored
  // in.
  const std::vector<StoredRecord> records = {{"labels", "x", {{"a", 1}}}, {"owners", "o", {{"b", 1.5}}}};
  testing::make_vault(data(), records);
  EXPECT_EQ(records_after_reopen(), (std::vector<std::string>{R"(labels/x={"a":1})", R"(owners/o={"b":1.5})"}));

  testing::TempDir other;
  const SecretKey amk = SecretKey::random();
  auto wrap = build_recovery_wrap(amk, "0123456789ABCDEFGHJKMNPQ", random_salt(), testing::kCheapKdf);
  VaultStore fresh(other.path());
  // A record with an empty id is refused before anything is written, so the folder stays empty.
  EXPECT_EQ(create_database(fresh, amk, std::move(*wrap), {{"owners", "", {}}}).error(), VaultError::backup_corrupt);
  EXPECT_TRUE(other.entries().empty());
}

// Whichever file-system step of a creation fails, the folder holds either no
// vault or one that opens, and nothing temporary is left behind.
TEST_F(VaultLifecycle, EveryFailingStepOfACreationLeavesNoneOrAWholeVault) {
  const SecretKey amk = SecretKey::random();
  auto wrap = build_recovery_wrap(amk, "0123456789ABCDEFGHJKMNPQ", random_salt(), testing::kCheapKdf);
  // The wrap is built once and copied into each round, so it must be valid before the loop starts.
  ASSERT_TRUE(wrap.ok());
  std::size_t steps = 0;
  {
    testing::TempDir dir;
    VaultStore s(dir.path() / "data");
    // A fault of 0 breaks nothing; seen() then gives the number of steps that the loop below has
    // to cover.
    ScopedFsFault count(0);
    ASSERT_TRUE(create_database(s, amk, *wrap, {}).ok());
    steps = count.seen();
  }
  for (std::size_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("step " + std::to_string(n));
    testing::TempDir dir;
    VaultStore s(dir.path() / "data");
    Status created;
    {
      ScopedFsFault fault(n);
      created = create_database(s, amk, *wrap, {});
    }
    // A fault early enough leaves no data folder at all, which is a valid outcome with nothing
    // more to check.
    if (!fs::exists(s.data_dir)) continue;
    for (const auto& e : fs::directory_iterator(s.data_dir)) {
      EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
    }
    const auto exists = vault_paths_status(s.data_dir);
    // A database without a key file would come back as keys_missing here, so this rules out half a
    // vault.
    ASSERT_TRUE(exists.ok());
    // With no vault on disk the call must have reported failure, and a second try in the same
    // folder must succeed. If the vault is there, either answer is accepted, since a step may fail
    // after the vault is complete.
    if (!*exists) {
      EXPECT_FALSE(created.ok());
      EXPECT_TRUE(create_database(s, amk, *wrap, {}).ok());
    }
    EXPECT_TRUE(open_with_device_key(s).ok());
  }
}

// Interrupted renewals: keys.json already holds the new key set with the
// previous database key, and the database is under either key.
TEST_F(VaultLifecycle, OpenFinishesAnInterruptedRenewal) {
  for (bool rekeyed : {false, true}) {
    SCOPED_TRACE(rekeyed ? "database rekeyed" : "database under the previous key");
    // Ends the connection of the previous round before its files are replaced.
    lock_vault(store_);
    use_sample_vault();
    ASSERT_TRUE(open_with_device_key(store_).ok());
    auto current = unwrap_dbk(store_.unlocked->keys, store_.unlocked->amk);
    // Builds a new key set around the current database key, which stays in it as the wrapped
    // previous key.
    auto renewed = renew_key_material(*current);
    ASSERT_TRUE(renewed.ok());
    // The order is that of a renewal: keys.json first, the database second. A stop between the two
    // leaves the old database key in the file, so the database can still be opened.
    ASSERT_TRUE(write_keys_file(renewed->keys, data() / "keys.json").ok());
    if (rekeyed) {
      ASSERT_TRUE(rekey_database(store_.unlocked->conn, renewed->dbk.span()).ok());
    }
    lock_vault(store_);

    ASSERT_TRUE(open_with_device_key(store_).ok());
    EXPECT_EQ(records(), testing::sample_vault().records);
    // Whichever key the database was under, the previous one must be gone from both the open store
    // and the file.
    EXPECT_FALSE(store_.unlocked->keys.dbk_prev_wrapped);
    EXPECT_FALSE(testing::keys_on_disk(data()).dbk_prev_wrapped);
    // The open goes forward to the new keys here and does not return to the old ones. The test
    // writes keys.json alone, without a keys.json.onceki beside it.
    EXPECT_EQ(store_.unlocked->amk, renewed->amk);
    // Closes the store's connection, so the direct open below depends on nothing but the file and
    // the new key.
    lock_vault(store_);
    // Now under the new key alone.
    auto direct = open_encrypted_db(data() / "tesmaron.db", renewed->dbk.span(), false);
    EXPECT_TRUE(direct.ok());
  }
}

TEST_F(VaultLifecycle, WrongDatabaseKeyWithoutAPreviousKeyIsRefused) {
  use_sample_vault();
  testing::TempDir other;
  testing::make_vault(other.path(), {});
  // Both vaults were made under the same device secret, so the foreign key file unwraps without
  // trouble. The mismatch only shows when its key is tried on this database, and there is no
  // previous key to fall back on.
  fs::copy_file(other / "keys.json", data() / "keys.json", fs::copy_options::overwrite_existing);
  EXPECT_EQ(open_with_device_key(store_).error(), VaultError::db_key_wrong);
  EXPECT_EQ(vault_state(store_), VaultState::held);
}

// The database already opens under the current key; failing to drop the
// previous key from keys.json only costs a retry at the next open.
TEST_F(VaultLifecycle, FailedCleanUpOfThePreviousKeyStillOpens) {
  use_sample_vault();
  ASSERT_TRUE(open_with_device_key(store_).ok());
  auto current = unwrap_dbk(store_.unlocked->keys, store_.unlocked->amk);
  auto renewed = renew_key_material(*current);
  // Only the key file is renewed. The database is still under the previous key, so the open below
  // first has to rekey it and only then reaches the clean-up that fails.
  ASSERT_TRUE(write_keys_file(renewed->keys, data() / "keys.json").ok());
  lock_vault(store_);
  const std::string keys_before = read_text(data() / "keys.json");

  ScopedLogCapture log;
  {
    // Breaks the first file creation of the open, which is the rewrite of keys.json without the
    // previous key.
    ScopedFsFault fault(1, FsStep::create);
    ASSERT_TRUE(open_with_device_key(store_).ok());
  }
  EXPECT_EQ(records(), testing::sample_vault().records);
  // The open store has dropped the previous key even though the file still holds it.
  EXPECT_FALSE(store_.unlocked->keys.dbk_prev_wrapped);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].target, kStoreLogTarget);
  EXPECT_EQ(log.records()[0].message, kWarnPrevKeyNotDropped);
  EXPECT_EQ(read_text(data() / "keys.json"), keys_before);
  lock_vault(store_);

  // Opened again without the fault, the vault finishes the clean-up, as the next line confirms.
  EXPECT_EQ(records_after_reopen(), testing::sample_vault().records);
  EXPECT_FALSE(testing::keys_on_disk(data()).dbk_prev_wrapped);
}

TEST_F(VaultLifecycle, WipeRemovesTheVaultFilesOnly) {
  for (bool backups : {false, true}) {
    SCOPED_TRACE(backups ? "with backups" : "without backups");
    use_sample_vault();
    ASSERT_TRUE(open_with_device_key(store_).ok());
    // Names on both sides of the line: temporary files that start with a dot go, while notlar.tmp
    // stays. So does bozuk, because only names that begin with "bozuk-" are removed.
    for (const char* name : {"tesmaron.db-wal", "tesmaron.db-shm", "tesmaron.db-journal", "keys.json.pending",
                             ".tmp", ".keys.json.0123456789ab.tmp", "notlar.tmp", "bozuk", "diger.txt"}) {
      write_text(data() / name, "x");
    }
    for (const char* folder : {"tmp/a", "bozuk-20240229-101010/x", "bozuk-/y", "yedekler/z", "baska/w"}) {
      fs::create_directories(data() / folder);
    }
    ASSERT_TRUE(wipe_vault(store_, backups).ok());
    // The wipe keeps the instance lock, which is why tesmaron.lock is among the files that stay.
    EXPECT_EQ(vault_state(store_), VaultState::held);
    EXPECT_FALSE(*vault_paths_status(data()));

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(data())) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {"baska", "bozuk", "diger.txt", "notlar.tmp", "tesmaron.lock"};
    // "yedekler" sorts after "tesmaron.lock", so appending it keeps the list in order.
    if (!backups) expected.push_back("yedekler");
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(backups || fs::exists(data() / "yedekler" / "z"));
    fs::remove_all(data() / "yedekler");
  }
  // The same window can create a new vault at once.
  EXPECT_TRUE(create_vault(store_).ok());
}

// What an export, restore check, renewal or rebuild killed on the way left
// in the staging folder or beside the vault goes at the next open; other
// files stay.
TEST_F(VaultLifecycle, OpenRemovesStaleStagingFiles) {
  use_sample_vault();
  // Staging files in the tmp folder, one of them with a journal that SQLite would have left beside
  // it.
  const std::vector<std::string> stale = {".export.db.0123456789ab.tmp", ".restore.db.0123456789ab.tmp",
                                          ".export.db.0123456789ab.tmp-journal"};
  const std::vector<std::string> stale_beside = {".tesmaron.db.0123456789ab.tmp",
                                                 ".tesmaron.db.0123456789ab.tmp-journal", ".keys.json.0123456789ab.tmp"};
  fs::create_directories(data() / "tmp");
  for (const auto& name : stale) write_text(data() / "tmp" / name, "x");
  for (const auto& name : stale_beside) write_text(data() / name, "x");
  write_text(data() / "tmp" / "notlar.txt", "x");
  write_text(data() / "disarida.txt", "x");
  // Has the same shape as the stale files but an unknown base name, so a clean-up that matched on
  // the ending alone would wrongly take it.
  write_text(data() / ".baska.0123456789ab.tmp", "x");
  // A link under a stale name: the link itself must go, while the file it points to stays.
  fs::create_symlink(data() / "disarida.txt", data() / "tmp" / ".restore.db.aaaaaaaaaaaa.tmp");

  ASSERT_TRUE(open_with_device_key(store_).ok());
  auto names_in = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(names_in(data() / "tmp"), std::vector<std::string>{"notlar.txt"});
  for (const auto& name : stale_beside) EXPECT_FALSE(fs::exists(data() / name)) << name;
  EXPECT_TRUE(fs::exists(data() / ".baska.0123456789ab.tmp"));
  EXPECT_EQ(read_text(data() / "disarida.txt"), "x");
}

// A data folder open to every user is narrowed to its owner when this user
// owns it; its files and a folder of another user keep their modes.
TEST_F(VaultLifecycle, OpenNarrowsAnOpenDataFolderItOwns) {
  struct Case {
    const char* name;
    bool other_owner;
    fs::perms expected;
  };
  const Case cases[] = {
      {"owned by this user", false, fs::perms::owner_all},
      {"owned by another user", true, fs::perms::all},
  };
  for (const auto& c : cases) {
    // An ordinary user cannot run this case, because chown to another user needs root.
    if (c.other_owner && ::geteuid() != 0) continue;  // only root can give a folder away
    lock_vault(store_);
    fs::remove_all(data());
    use_sample_vault();
    write_text(data() / "notlar.txt", "x");
    // Opens this file to everyone as well, to show that narrowing stops at the folder and does not
    // reach into it.
    fs::permissions(data() / "notlar.txt", fs::perms::all);
    fs::permissions(data(), fs::perms::all);
    if (c.other_owner) {
      ASSERT_EQ(::chown(data().c_str(), 4242, 4242), 0);
    }
    ASSERT_TRUE(open_with_device_key(store_).ok()) << c.name;
    // owner_all is mode 0700: the owner keeps full access and everyone else loses theirs.
    EXPECT_EQ(fs::status(data()).permissions(), c.expected) << c.name;
    EXPECT_EQ(fs::status(data() / "notlar.txt").permissions(), fs::perms::all) << c.name;
  }
}

// A wipe that stops half-way still leaves the key file, so the vault reads
// as existing and the wipe can be run again.
TEST_F(VaultLifecycle, InterruptedWipeKeepsTheKeyFileUntilLast) {
  use_sample_vault();
  std::size_t steps = 0;
  {
    // Counts the steps on a separate copy with its own store, so store_ and its folder are not
    // touched.
    testing::TempDir dir;
    testing::copy_sample_vault(dir.path());
    VaultStore s(dir.path());
    ScopedFsFault count(0);
    ASSERT_TRUE(wipe_vault(s, true).ok());
    steps = count.seen();
  }
  // Stops short of the last step, so the key file must still be there after each of these faults.
  for (std::size_t n = 1; n < steps; ++n) {
    SCOPED_TRACE("step " + std::to_string(n));
    use_sample_vault();
    lock_vault(store_);
    {
      ScopedFsFault fault(n);
      EXPECT_FALSE(wipe_vault(store_, true).ok());
    }
    EXPECT_TRUE(fs::exists(data() / "keys.json"));
    // The second run starts from a half-removed vault and must cope with files that are already
    // gone.
    ASSERT_TRUE(wipe_vault(store_, true).ok());
    EXPECT_FALSE(*vault_paths_status(data()));
  }
}

}  // namespace
}  // namespace pelko::vault

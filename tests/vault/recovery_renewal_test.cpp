// A renewal rewrites keys.json twice and re-encrypts the whole database in
// between. Whichever step fails, and wherever the process dies, the next
// open must find every record.
#include <any>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "base/disk_space.h"
#include "base/fs_faults.h"
#include "base/log.h"
#include "crash_harness.h"
#include "store_test_support.h"
#include "vault/crypto/device_protection.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/store_warnings.h"
#include "vault/db/records.h"
#include "vault/store/vault_open.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using testing::CrashAtFsStep;
using testing::DbWriteFault;
using testing::StoreTest;

class RecoveryRenewal : public StoreTest {
 protected:
  void SetUp() override {
    DbWriteFault::install_db_write_counter();  // before any connection is opened
    fresh_sample();
  }
  void fresh_sample() {
    lock_vault(store_);
    fs::remove_all(data());  // no journal of an earlier round may meet the copy
    use_sample_vault();
  }
  const std::vector<std::string>& all_records() const { return testing::sample_vault().records; }

  // After any outcome: a fresh open finds every record, and keys.json no
  // longer holds a previous database key.
  void expect_vault_opens_whole() {
    EXPECT_EQ(records_after_reopen(), all_records());
    EXPECT_FALSE(testing::keys_on_disk(data()).dbk_prev_wrapped);
  }
};

TEST_F(RecoveryRenewal, EachFailingStepLeavesAnOpenableVault) {
  testing::TempDir elsewhere;
  testing::write_text(elsewhere / "file", "x");
  struct Case {
    const char* step;
    std::function<std::any()> arm;  // the fault, alive while renewing
    std::optional<VaultError> error;
    VaultState after;
    bool backup_saved;
    std::string_view warning;
  };
  const Case cases[] = {
      {"key material", [&] { return std::any(std::make_shared<ScopedDeviceSecretPath>(elsewhere / "file" / "k")); },
       VaultError::device_key_failed, VaultState::open, false, ""},
      {"the way back's key-file write", [] { return std::any(std::make_shared<ScopedFsFault>(1, FsStep::create)); },
       VaultError::io, VaultState::open, false, ""},
      {"new key-file write", [] { return std::any(std::make_shared<ScopedFsFault>(2, FsStep::create)); },
       VaultError::io, VaultState::open, false, ""},
      {"too little room for the rekey", [] { return std::any(std::make_shared<ScopedAvailableBytes>(4096)); },
       VaultError::disk_full, VaultState::open, false, ""},
      {"rekey", [] { return std::any(std::make_shared<DbWriteFault>(1, DbWriteFault::Action::fail)); },
       VaultError::db, VaultState::open, false, ""},
      // The key file cannot be put back either: the answer says the vault is
      // locked, never that nothing changed, and the next open puts it back.
      {"rekey and putting the old key file back",
       [] {
         return std::any(std::make_pair(std::make_shared<DbWriteFault>(1, DbWriteFault::Action::fail),
                                        std::make_shared<ScopedFsFault>(3, FsStep::rename)));
       },
       VaultError::locked, VaultState::idle, false, ""},
      {"key-file write without the previous key",
       [] { return std::any(std::make_shared<ScopedFsFault>(3, FsStep::create)); }, std::nullopt, VaultState::open,
       true, kWarnPrevKeyNotDropped},
      {"backup", [] { return std::any(); }, std::nullopt, VaultState::open, false, "yenileme sonrasi yedek alinamadi: io"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    fresh_sample();
    ASSERT_TRUE(open_with_device_key(store_).ok());
    const std::string keys_before = testing::read_text(data() / "keys.json");
    store_.backups.make_backup = [&](VaultStore&, std::string_view) {
      return std::string_view(c.step) == "backup" ? Status(VaultError::io) : Status::Ok();
    };
    ScopedLogCapture log;
    Result<RenewResult> renewed = VaultError::io;
    {
      const std::any fault = c.arm();
      renewed = renew_recovery(store_);
    }
    if (c.error) {
      ASSERT_FALSE(renewed.ok());
      EXPECT_EQ(renewed.error(), *c.error);
    } else {
      ASSERT_TRUE(renewed.ok());
      EXPECT_EQ(renewed->backup_saved, c.backup_saved);
    }
    EXPECT_EQ(vault_state(store_), c.after);
    if (c.after == VaultState::open) {
      EXPECT_EQ(records(), all_records());
    }
    if (c.error && c.after == VaultState::open) {
      EXPECT_EQ(testing::read_text(data() / "keys.json"), keys_before);  // nothing changed
    }
    if (c.warning.empty()) {
      EXPECT_TRUE(log.records().empty());
    } else {
      ASSERT_EQ(log.records().size(), 1u);
      EXPECT_EQ(log.records()[0].message, c.warning);
    }
    lock_vault(store_);
    expect_vault_opens_whole();
  }
}

// The engine writes the journal and then the database page by page; a
// failure at any of those writes must come out as a failed renewal, never as
// a database left under a key that keys.json no longer holds.
TEST_F(RecoveryRenewal, RekeyFailingAtAnyWriteIsReported) {
  std::size_t writes = 0;
  {
    ASSERT_TRUE(open_with_device_key(store_).ok());
    DbWriteFault count(0, DbWriteFault::Action::fail);
    ASSERT_TRUE(renew_recovery(store_).ok());
    writes = count.seen();
  }
  for (std::size_t n = 1; n <= writes; ++n) {
    SCOPED_TRACE("write " + std::to_string(n));
    fresh_sample();
    ASSERT_TRUE(open_with_device_key(store_).ok());
    Result<RenewResult> renewed = VaultError::io;
    {
      DbWriteFault fault(n, DbWriteFault::Action::fail);
      renewed = renew_recovery(store_);
    }
    if (!renewed.ok()) {
      EXPECT_EQ(renewed.error(), VaultError::db);
      EXPECT_EQ(vault_state(store_), VaultState::open);
      EXPECT_EQ(records(), all_records());
    }
    lock_vault(store_);
    expect_vault_opens_whole();
  }
}

// The new recovery key of a failed renewal was never handed out: the one the
// user holds keeps opening the vault, and the vault keeps taking writes.
TEST_F(RecoveryRenewal, AfterAFailedRekeyTheOldRecoveryKeyStillOpens) {
  ASSERT_TRUE(open_with_device_key(store_).ok());
  {
    DbWriteFault fault(1, DbWriteFault::Action::fail);
    ASSERT_FALSE(renew_recovery(store_).ok());
  }
  EXPECT_TRUE(write_records(store_.unlocked->conn, {testing::rec("notes", "after", {{"t", 1}})}, {}).ok());
  lock_vault(store_);
  ASSERT_TRUE(open_with_recovery_key(store_, testing::sample_vault().recovery_key).ok());
  auto listed = records();
  EXPECT_EQ(listed.size(), all_records().size() + 1);
}

// A renewal that died after its rekey was done is undone at the next open,
// which must then rekey the database back: it refuses while the disk lacks
// the room and loses nothing, then completes once there is room, under the
// recovery key the user holds.
TEST_F(RecoveryRenewal, AnOpenThatMustUndoARekeyWaitsForRoom) {
  const int end = testing::run_in_child([&] {
    VaultStore s(data());
    if (!open_with_device_key(s).ok()) ::_exit(2);
    // The third key-file write comes after the rekey.
    CrashAtFsStep crash(3, FsStep::create);
    (void)renew_recovery(s);
  });
  ASSERT_EQ(end, testing::kCrashedExit);
  ASSERT_TRUE(testing::keys_on_disk(data()).dbk_prev_wrapped);
  {
    ScopedAvailableBytes full(0);
    const Status opened = open_with_device_key(store_);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error(), VaultError::disk_full);
  }
  lock_vault(store_);
  expect_vault_opens_whole();
  ASSERT_TRUE(open_with_recovery_key(store_, testing::sample_vault().recovery_key).ok());
  EXPECT_EQ(records(), all_records());
}

}  // namespace
}  // namespace pelko::vault

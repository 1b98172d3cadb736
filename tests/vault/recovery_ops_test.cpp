/*
 * Checks the operations around a vault's recovery key: opening with it, showing it, confirming it
 * as saved and renewing it. A test starts from a locked sample vault, drives store_ through these
 * calls and compares two things, the answer of the call and what keys.json holds afterwards. The
 * hooks in store_.backups are replaced where a test has to count backups, look at the vault during
 * one or make one fail. Scoped objects redirect the device secret or break a file-system step, and
 * their effect ends with their block.
 */
#include <functional>

#include <gtest/gtest.h>

#include "base/fs_faults.h"
#include "base/log.h"
#include "store_test_support.h"
#include "vault/crypto/device_protection.h"
#include "vault/store/recovery_ops.h"
#include "vault/store/store_warnings.h"
#include "vault/store/vault_open.h"

namespace pelko::vault {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::StoreTest;

// Copies the text into a string of its own, because the formatted key is a temporary that is gone
// when the statement ends.
std::string display(std::string_view canonical) { return std::string(format_recovery_key(canonical).text()); }

std::string lower(std::string s) {
  // std::tolower is undefined for negative values, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class RecoveryOps : public StoreTest {
 protected:
  void SetUp() override { use_sample_vault(); }
  const std::string& key() const { return testing::sample_vault().recovery_key; }
};

TEST_F(RecoveryOps, WrongKeyLocksAnOpenVault) {
  ASSERT_TRUE(open_with_device_key(store_).ok());
  std::string wrong = key();
  // Changes one character to another valid one ('0' becomes '1', everything else '0'), so the key
  // stays well-formed and fails as wrong, not as malformed.
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  EXPECT_EQ(open_with_recovery_key(store_, wrong).error(), VaultError::recovery_key_wrong);
  // A failed attempt ends in held, not in idle as after lock_vault: the records are locked, as the
  // next line shows, although the vault was open before.
  EXPECT_EQ(vault_state(store_), VaultState::held);
  EXPECT_EQ(reveal_recovery(store_).error(), VaultError::locked);
}

// The typed key is checked before anything else: with a salt that no
// derivation could use, a malformed key still reads as malformed.
TEST_F(RecoveryOps, MalformedKeyIsRefusedBeforeAnyDerivation) {
  KeysFile keys = testing::keys_on_disk(data());
  keys.recovery.salt = "00";  // too short for any derivation
  ASSERT_TRUE(write_keys_file(keys, data() / "keys.json").ok());
  // In order: empty, too short, one character too many, and a last character U that no key
  // contains.
  for (const std::string& typed : {std::string(), std::string("ABC"), key() + "0", key().substr(0, 23) + "U"}) {
    EXPECT_EQ(open_with_recovery_key(store_, typed).error(), VaultError::recovery_key_invalid) << typed;
  }
  // The well-formed key passes the check and gets as far as the short salt, which proves that the
  // damaged file was in place during the loop.
  EXPECT_EQ(open_with_recovery_key(store_, key()).error(), VaultError::keys_corrupt);
}

TEST_F(RecoveryOps, KeyOpensInEveryTypedForm) {
  std::string spaced = display(key());
  // Gives the shown key with spaces where it has dashes, as a user might copy it from paper.
  std::replace(spaced.begin(), spaced.end(), '-', ' ');
  for (const std::string& typed : {key(), display(key()), lower(display(key())), spaced}) {
    SCOPED_TRACE(typed);
    // From the second round on the vault is already open. The typed key is still checked then, as
    // WrongKeyLocksAnOpenVault shows, so each form is really tested.
    ASSERT_TRUE(open_with_recovery_key(store_, typed).ok());
    EXPECT_EQ(records(), testing::sample_vault().records);
  }
}

// Keys made under another Linux user account (here: another device secret)
// open with the recovery key, which wraps the master key for this account.
TEST_F(RecoveryOps, RecoveryOpenRebindsTheVaultToThisAccount) {
  testing::TempDir elsewhere;
  // Stays in force to the end of the test, so the last open with the device key uses the other
  // account's secret too.
  ScopedDeviceSecretPath other_account(elsewhere / "device.key");
  // Shows that the switch took effect: the wrap in keys.json belongs to the first secret and is
  // useless here.
  EXPECT_EQ(open_with_device_key(store_).error(), VaultError::device_key_failed);
  const KeysFile before = testing::keys_on_disk(data());

  int backups = 0;
  store_.backups.auto_backup = [&](VaultStore&) { ++backups; };
  ASSERT_TRUE(open_with_recovery_key(store_, key()).ok());
  EXPECT_EQ(backups, 1);
  KeysFile after = testing::keys_on_disk(data());
  EXPECT_NE(after.amk_device, before.amk_device);
  // With the one expected difference evened out, comparing the whole structs covers each remaining
  // field.
  after.amk_device = before.amk_device;
  EXPECT_EQ(after, before);  // nothing else changed

  lock_vault(store_);
  ASSERT_TRUE(open_with_device_key(store_).ok());
  EXPECT_EQ(records(), testing::sample_vault().records);
}

// The account cannot wrap the master key at all (its secret cannot be made):
// the recovery key still opens the vault; keys.json keeps its device wrap.
TEST_F(RecoveryOps, VaultOpensWhenTheAccountCannotWrapTheKey) {
  testing::TempDir elsewhere;
  testing::write_text(elsewhere / "file", "x");
  // The path leads through a regular file, so the secret can be neither read nor created, not even
  // by root.
  ScopedDeviceSecretPath broken(elsewhere / "file" / "device.key");
  const std::string keys_before = read_text(data() / "keys.json");

  ScopedLogCapture log;
  ASSERT_TRUE(open_with_recovery_key(store_, key()).ok());
  EXPECT_EQ(records(), testing::sample_vault().records);
  // Compares the raw text, so even a rewrite with the same meaning but another layout would show.
  EXPECT_EQ(read_text(data() / "keys.json"), keys_before);
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].message, kWarnDeviceWrapKept);
}

// keys.json carries a wrapped copy of the recovery key's text until the user confirms having saved
// it. Confirming drops that copy for good, while the key itself goes on working.
TEST_F(RecoveryOps, KeyIsShownUntilConfirmed) {
  EXPECT_EQ(reveal_recovery(store_).error(), VaultError::locked);
  EXPECT_EQ(confirm_recovery_saved(store_).error(), VaultError::locked);
  EXPECT_EQ(renew_recovery(store_).error(), VaultError::locked);
  ASSERT_TRUE(open_with_device_key(store_).ok());
  // Showing the key does not use it up; the second round must give the same text.
  for (int i = 0; i < 2; ++i) {
    auto shown = reveal_recovery(store_);
    ASSERT_TRUE(shown.ok());
    EXPECT_EQ(shown->text(), display(key()));
    EXPECT_EQ(shown->size(), 29u);
  }
  // Confirming again once the text is gone is no error.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(confirm_recovery_saved(store_).ok());
  EXPECT_EQ(reveal_recovery(store_).error(), VaultError::recovery_key_hidden);
  EXPECT_FALSE(testing::keys_on_disk(data()).recovery.rk_text_wrapped);
  // The field has to be absent from the file, not present with an empty value.
  EXPECT_TRUE(read_text(data() / "keys.json").find("rk_text_wrapped") == std::string::npos);
  // The recovery key itself still opens the vault.
  EXPECT_TRUE(open_with_recovery_key(store_, key()).ok());
}

TEST_F(RecoveryOps, FailedConfirmKeepsTheKeyShowable) {
  ASSERT_TRUE(open_with_device_key(store_).ok());
  {
    // Makes the first file creation fail, which stops the rewrite of keys.json that confirming
    // needs.
    ScopedFsFault fault(1, FsStep::create);
    EXPECT_EQ(confirm_recovery_saved(store_).error(), VaultError::io);
  }
  // The open store and the file must still agree: had only the store dropped the text, the key
  // would be hidden now and shown again after the next open.
  EXPECT_TRUE(reveal_recovery(store_).ok());
  EXPECT_TRUE(testing::keys_on_disk(data()).recovery.rk_text_wrapped);
}

TEST_F(RecoveryOps, RenewalReplacesTheRecoveryKey) {
  ASSERT_TRUE(open_with_device_key(store_).ok());
  // Hides the sample key first, so a key shown after the renewal can only be the new one.
  ASSERT_TRUE(confirm_recovery_saved(store_).ok());
  std::vector<std::string> prefixes;
  store_.backups.make_backup = [&](VaultStore& s, std::string_view prefix) {
    // By the time the backup is made the previous database key must be gone, so the backup comes
    // after the rekey and the clean-up of keys.json.
    EXPECT_FALSE(s.unlocked->keys.dbk_prev_wrapped);
    prefixes.emplace_back(prefix);
    return Status::Ok();
  };
  auto renewed = renew_recovery(store_);
  ASSERT_TRUE(renewed.ok());
  EXPECT_TRUE(renewed->backup_saved);
  EXPECT_EQ(prefixes, std::vector<std::string>{"rk-yenileme-sonrasi-"});
  EXPECT_EQ(renewed->recovery_key.size(), 29u);
  EXPECT_NE(renewed->recovery_key, display(key()));
  EXPECT_EQ(reveal_recovery(store_)->text(), renewed->recovery_key);
  EXPECT_EQ(records(), testing::sample_vault().records);
  EXPECT_FALSE(testing::keys_on_disk(data()).dbk_prev_wrapped);

  // Once the user confirms the new key, it is the only one.
  ASSERT_TRUE(confirm_recovery_saved(store_).ok());
  EXPECT_FALSE(std::filesystem::exists(data() / "keys.json.onceki"));
  // This refused attempt also locks the vault, so the next line opens it from the locked state
  // with the new key alone.
  EXPECT_EQ(open_with_recovery_key(store_, key()).error(), VaultError::recovery_key_wrong);
  ASSERT_TRUE(open_with_recovery_key(store_, renewed->recovery_key).ok());
  EXPECT_EQ(records(), testing::sample_vault().records);
  lock_vault(store_);
  EXPECT_EQ(records_after_reopen(), testing::sample_vault().records);
}

TEST_F(RecoveryOps, RenewalBackupFailureIsOnlyReported) {
  ASSERT_TRUE(open_with_device_key(store_).ok());
  store_.backups.make_backup = [](VaultStore&, std::string_view) { return Status(VaultError::io); };
  ScopedLogCapture log;
  auto renewed = renew_recovery(store_);
  ASSERT_TRUE(renewed.ok());
  EXPECT_FALSE(renewed->backup_saved);
  ASSERT_EQ(log.records().size(), 1u);
  // The message ends with the name of the error the hook returned. The renewal itself counts as
  // done, and its new key opens the vault below.
  EXPECT_EQ(log.records()[0].message, "yenileme sonrasi yedek alinamadi: io");
  ASSERT_TRUE(confirm_recovery_saved(store_).ok());
  lock_vault(store_);
  EXPECT_TRUE(open_with_recovery_key(store_, renewed->recovery_key).ok());
}

// A renewal whose new key the user never confirmed is undone by the next
// open, whichever way the vault is opened: the confirmed key opens it again,
// with every record, and the key only the renewal's answer carried opens
// nothing.
TEST_F(RecoveryOps, AnUnconfirmedRenewalIsUndoneAtTheNextOpen) {
  struct Reopen {
    const char* name;
    std::function<Status(VaultStore&)> open;
  };
  const Reopen reopens[] = {
      {"through this account", [](VaultStore& s) { return open_with_device_key(s); }},
      {"with the recovery key", [&](VaultStore& s) { return open_with_recovery_key(s, key()); }},
  };
  for (const auto& reopen : reopens) {
    SCOPED_TRACE(reopen.name);
    // Lock before deleting, so no connection of the previous round stays open on files that are
    // about to vanish.
    lock_vault(store_);
    std::filesystem::remove_all(data());
    use_sample_vault();
    ASSERT_TRUE(open_with_device_key(store_).ok());
    ASSERT_TRUE(confirm_recovery_saved(store_).ok());
    const KeysFile confirmed = testing::keys_on_disk(data());
    const auto renewed = renew_recovery(store_);
    ASSERT_TRUE(renewed.ok());
    // Written after the renewal, so the undo cannot simply bring back an older database: it has to
    // keep this record as well.
    ASSERT_TRUE(write_records(store_.unlocked->conn, {testing::rec("notes", "after", {{"t", 1}})}, {}).ok());
    const auto written = records();
    lock_vault(store_);

    ASSERT_TRUE(reopen.open(store_).ok());
    EXPECT_EQ(records(), written);
    EXPECT_EQ(testing::keys_on_disk(data()).recovery, confirmed.recovery);
    EXPECT_FALSE(testing::keys_on_disk(data()).dbk_prev_wrapped);
    EXPECT_FALSE(std::filesystem::exists(data() / "keys.json.onceki"));
    // The key was confirmed before the renewal, so the restored key set holds no text to show.
    EXPECT_EQ(reveal_recovery(store_).error(), VaultError::recovery_key_hidden);
    EXPECT_EQ(open_with_recovery_key(store_, renewed->recovery_key).error(), VaultError::recovery_key_wrong);
    ASSERT_TRUE(open_with_recovery_key(store_, key()).ok());
    EXPECT_EQ(records(), written);
  }
}

}  // namespace
}  // namespace pelko::vault

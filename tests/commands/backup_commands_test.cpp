// backup_export and backup_restore through the dispatcher, as the page calls
// them: the path check first, then the vault.
#include <algorithm>
#include <chrono>
#include <mutex>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/vault_error.h"
#include "call_helpers.h"
#include "commands/app_commands.h"
#include "support/temp_dir.h"
#include "vault/crypto/device_protection.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::error_code;
using ordered = nlohmann::ordered_json;

const ordered kOwner = {{"entity", "owners"}, {"id", "o1"}, {"data", {{"ad", "Ayşe"}}}};
const ordered kRenamed = {{"entity", "owners"}, {"id", "o1"}, {"data", {{"ad", "Ayşe Kaya"}}}};
const ordered kPayment = {{"entity", "payments"}, {"id", "p1"}, {"data", {{"amount", 100}}}};

class BackupCommands : public ::testing::Test {
 protected:
  fs::path data() const { return dir_.path() / "data"; }
  fs::path out() const { return dir_.path() / "out"; }
  void SetUp() override { fs::create_directories(out()); }

  Reply write(AppCommands& c, const ordered& record) {
    return call(c, "records_write", {{"upserts", json::array({json(record)})}, {"deletes", json::array()}});
  }

  // A vault with an owner and a payment, open; the day's backup, taken
  // after the open, holds neither.
  void open_vault_with_records() {
    ASSERT_EQ(call(*commands_, "vault_create").json, "null");
    ASSERT_EQ(call(*commands_, "vault_open").json, "null");
    commands_->vault().background_backup.wait_until_idle();
    ASSERT_EQ(write(*commands_, kOwner).json, "null");
    ASSERT_EQ(write(*commands_, kPayment).json, "null");
  }

  pelko::testing::TempDir dir_;
  vault::ScopedDeviceSecretPath device_secret_{dir_.path() / "config" / "device.key"};
  std::unique_ptr<AppCommands> commands_ = AppCommands::create(data(), 2);
};

TEST_F(BackupCommands, ExportChecksThePathBeforeTheLock) {
  EXPECT_EQ(error_code(call(*commands_, "backup_export", {{"path", (out() / "a.csv").string()}})), "path_not_allowed");
  EXPECT_EQ(error_code(call(*commands_, "backup_export", {{"path", (out() / "a.tmb").string()}})), "locked");
  EXPECT_FALSE(fs::exists(out() / "a.tmb"));
}

TEST_F(BackupCommands, ExportThenRestoreIntoTheOpenVault) {
  open_vault_with_records();
  ASSERT_EQ(call(*commands_, "backup_export", {{"path", (out() / "yedek.tmb").string()}}).json, "null");
  ASSERT_EQ(write(*commands_, kRenamed).json, "null");

  // recoveryKey missing and null are the same: no key.
  for (const json& args : {json{{"path", (out() / "yedek.tmb").string()}},
                           json{{"path", (out() / "yedek.tmb").string()}, {"recoveryKey", nullptr}}}) {
    ASSERT_EQ(call(*commands_, "backup_restore", args).json, "null") << args;
    EXPECT_EQ(call(*commands_, "records_list").json, ordered({kOwner, kPayment}).dump());
    ASSERT_EQ(write(*commands_, kRenamed).json, "null");
  }
  // Backups in the vault's own backup folder may be restored from there.
  commands_->vault().background_backup.wait_until_idle();
  fs::path automatic;
  for (const auto& e : fs::directory_iterator(data() / "yedekler")) {
    if (e.path().filename().string().starts_with("otomatik-")) automatic = e.path();
  }
  ASSERT_FALSE(automatic.empty());
  EXPECT_EQ(call(*commands_, "backup_restore", {{"path", automatic.string()}}).json, "null");
}

std::vector<std::string> automatic_backups(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().starts_with("otomatik-")) names.push_back(e.path().filename());
  }
  return names;
}

// The day's backup follows the open's answer, once a day; when it cannot be
// written, backup_auto_status says why until one is written, and it is tried
// again the next UTC day, not at every write.
TEST_F(BackupCommands, TheDaysBackupFollowsTheOpenAndItsFailureIsReported) {
  using namespace std::chrono;
  const sys_days day{year{2025} / 3 / 14};
  ScopedFixedClock clock(day + hours{9});
  ASSERT_EQ(call(*commands_, "vault_create").json, "null");
  // A file where the backup folder belongs: no backup can be written.
  fs::create_directories(data());
  pelko::testing::write_text(data() / "yedekler", "x");
  ASSERT_EQ(call(*commands_, "vault_open").json, "null");
  commands_->vault().background_backup.wait_until_idle();
  const Reply status = call(*commands_, "backup_auto_status");
  ASSERT_TRUE(status.ok);
  EXPECT_EQ(json::parse(status.json).value("code", ""), "io");

  // Mended, but the same day: a write does not try again.
  fs::remove(data() / "yedekler");
  ASSERT_EQ(write(*commands_, kOwner).json, "null");
  commands_->vault().background_backup.wait_until_idle();
  EXPECT_EQ(json::parse(call(*commands_, "backup_auto_status").json).value("code", ""), "io");
  EXPECT_EQ(automatic_backups(data() / "yedekler").size(), 0u);

  // The next UTC day's first write does.
  clock.set(day + days{1} + hours{1});
  ASSERT_EQ(write(*commands_, kRenamed).json, "null");
  commands_->vault().background_backup.wait_until_idle();
  EXPECT_EQ(call(*commands_, "backup_auto_status").json, "null");
  ASSERT_EQ(automatic_backups(data() / "yedekler").size(), 1u);

  ASSERT_EQ(call(*commands_, "vault_lock").json, "null");
  ASSERT_EQ(call(*commands_, "vault_open").json, "null");
  ASSERT_EQ(write(*commands_, kOwner).json, "null");
  commands_->vault().background_backup.wait_until_idle();
  EXPECT_EQ(automatic_backups(data() / "yedekler").size(), 1u);
}

std::vector<fs::path> backups_named(const fs::path& folder, std::string_view prefix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().filename().string().starts_with(prefix)) found.push_back(e.path());
  }
  return found;
}

// Closing the program after writes leaves a backup holding them; a close
// with nothing written since leaves none.
TEST_F(BackupCommands, ClosingAfterWritesLeavesABackupOfThem) {
  // One UTC day: no later open takes a day's backup.
  ScopedFixedClock clock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours{9});
  open_vault_with_records();
  const std::string listed = call(*commands_, "records_list").json;
  commands_->shutdown();
  const auto closes = backups_named(data() / "yedekler", "kapanis-");
  ASSERT_EQ(closes.size(), 1u);

  auto again = AppCommands::create(data(), 2);
  ASSERT_EQ(call(*again, "vault_open").json, "null");
  ASSERT_EQ(write(*again, kRenamed).json, "null");
  ASSERT_EQ(call(*again, "backup_restore", {{"path", closes[0].string()}}).json, "null");
  EXPECT_EQ(call(*again, "records_list").json, listed);
  again->shutdown();
  // The restore changed the records: they are backed up at close too.
  EXPECT_EQ(backups_named(data() / "yedekler", "kapanis-").size(), 2u);

  auto idle = AppCommands::create(data(), 2);
  ASSERT_EQ(call(*idle, "vault_open").json, "null");
  ASSERT_EQ(call(*idle, "records_list").json, listed);
  idle->shutdown();
  EXPECT_EQ(backups_named(data() / "yedekler", "kapanis-").size(), 2u);
}

// Writes that no later write follows are still backed up once they have
// waited the stretch in no backup, while the program stays open.
TEST_F(BackupCommands, WritesLeftAloneAreBackedUpOnceTheStretchIsOver) {
  {
    std::lock_guard hold(commands_->vault().mutex);
    commands_->vault().store.interim_backup_after = std::chrono::milliseconds{100};
  }
  open_vault_with_records();
  const std::string listed = call(*commands_, "records_list").json;
  commands_->vault().background_backup.wait_until_writes_backed_up();
  const json backups = json::parse(call(*commands_, "backup_list").json);
  const auto interim = std::find_if(backups.begin(), backups.end(), [](const json& b) {
    return b["name"].get<std::string>().starts_with("ara-");
  });
  ASSERT_NE(interim, backups.end()) << backups.dump();
  EXPECT_EQ(json::parse(call(*commands_, "backup_summary", {{"path", (*interim)["path"]}}).json)["records"], 2);
  // Held by it: the close takes none.
  commands_->shutdown();
  EXPECT_TRUE(backups_named(data() / "yedekler", "kapanis-").empty());
  auto again = AppCommands::create(data(), 2);
  ASSERT_EQ(call(*again, "vault_open").json, "null");
  EXPECT_EQ(call(*again, "records_list").json, listed);
}

// What the restore screen asks before a restore: the backups of the backup
// folder, newest first, each named by its time and counted as a restore
// would take it, and what the vault's file holds.
TEST_F(BackupCommands, TheBackupsAreListedNewestFirstAndCounted) {
  open_vault_with_records();
  ASSERT_EQ(call(*commands_, "backup_export", {{"path", (out() / "disarida.tmb").string()}}).json, "null");
  commands_->shutdown();
  pelko::testing::write_text(data() / "yedekler" / "kapanis-yarim.tmb", "TMBACKUP");
  pelko::testing::write_text(data() / "yedekler" / "not.txt", "x");

  auto app = AppCommands::create(data(), 2);
  const json listed = json::parse(call(*app, "backup_list").json);
  ASSERT_EQ(listed.size(), 2u) << listed.dump();  // the day's backup and the one at close
  EXPECT_TRUE(listed[0]["name"].get<std::string>().starts_with("kapanis-"));
  EXPECT_TRUE(listed[1]["name"].get<std::string>().starts_with("otomatik-"));
  EXPECT_GE(listed[0]["created_at"].get<std::string>(), listed[1]["created_at"].get<std::string>());

  const json counted = json::parse(call(*app, "backup_summary", {{"path", listed[0]["path"]}}).json);
  EXPECT_EQ(counted["created_at"], listed[0]["created_at"]);
  EXPECT_EQ(counted["records"], 2);
  EXPECT_EQ(json::parse(call(*app, "backup_summary", {{"path", listed[1]["path"]}}).json)["records"], 0);
  EXPECT_EQ(json::parse(call(*app, "backup_summary", {{"path", (out() / "disarida.tmb").string()}}).json)["records"], 2);
  EXPECT_EQ(error_code(call(*app, "backup_summary", {{"path", (data() / "yedekler" / "not.txt").string()}})),
            "path_not_allowed");
  EXPECT_EQ(error_code(call(*app, "backup_summary", {{"path", (data() / "yedekler" / "kapanis-yarim.tmb").string()}})),
            "backup_corrupt");

  // The file of the vault, read without opening it; nothing changes.
  const json salvaged = json::parse(call(*app, "vault_salvage").json);
  EXPECT_EQ(salvaged["records"], 2);
  EXPECT_TRUE(salvaged["newest"].is_string());
  EXPECT_EQ(error_code(call(*app, "records_list")), "locked");
  app->shutdown();

  // Another vault's backups are counted only with its recovery key.
  vault::ScopedDeviceSecretPath elsewhere(dir_.path() / "other-config" / "device.key");
  auto other = AppCommands::create(dir_.path() / "other-data", 2);
  ASSERT_EQ(call(*other, "vault_create").json, "null");
  EXPECT_EQ(error_code(call(*other, "backup_summary", {{"path", (out() / "disarida.tmb").string()}})),
            "backup_needs_recovery_key");
  EXPECT_EQ(call(*other, "backup_list").json, "[]");
}

TEST_F(BackupCommands, RestoreOnAnotherMachineNeedsTheRecoveryKey) {
  open_vault_with_records();
  ASSERT_EQ(call(*commands_, "backup_export", {{"path", (out() / "yedek.tmb").string()}}).json, "null");
  const json key = json::parse(call(*commands_, "recovery_reveal").json);
  commands_->shutdown();

  // A new data folder and another user account's device secret.
  vault::ScopedDeviceSecretPath elsewhere(dir_.path() / "other-config" / "device.key");
  auto other = AppCommands::create(dir_.path() / "other-data", 2);
  const json args = {{"path", (out() / "yedek.tmb").string()}};
  EXPECT_EQ(call(*other, "backup_restore", args).json,
            serialize_error(VaultError::backup_needs_recovery_key).dump());
  EXPECT_EQ(call(*other, "backup_restore", {{"path", args["path"]}, {"recoveryKey", "0000-0000-0000-0000-0000-0000"}}).json,
            serialize_error(VaultError::recovery_key_wrong).dump());
  ASSERT_EQ(call(*other, "backup_restore", {{"path", args["path"]}, {"recoveryKey", key}}).json, "null");
  EXPECT_EQ(call(*other, "records_list").json, ordered({kOwner, kPayment}).dump());
  EXPECT_EQ(call(*other, "vault_status").json, R"("ready")");
}

}  // namespace
}  // namespace pelko::commands

// The vault and recovery commands through the dispatcher, as the page calls
// them: replies, error objects and the order of the lifecycle.
#include <algorithm>
#include <atomic>
#include <future>
#include <set>
#include <thread>

#include <gtest/gtest.h>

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

std::string error_json(VaultError e) { return serialize_error(e).dump(); }

class VaultLifecycleCommands : public ::testing::Test {
 protected:
  fs::path data() const { return dir_.path() / "data"; }
  std::unique_ptr<AppCommands> instance() { return AppCommands::create(data(), 2); }

  pelko::testing::TempDir dir_;
  // The device secret of this test's user account stays in its own folder.
  vault::ScopedDeviceSecretPath device_secret_{dir_.path() / "config" / "device.key"};
  std::unique_ptr<AppCommands> commands_ = instance();
};

// Records in the member order records_list writes them.
using ordered = nlohmann::ordered_json;
const ordered kOwner = {{"entity", "owners"}, {"id", "o1"}, {"data", {{"ad", "Ayşe"}}}};
const ordered kPayment = {{"entity", "payments"}, {"id", "p1"}, {"data", {{"amount", 100}}}};

TEST_F(VaultLifecycleCommands, CreateOpenWriteListLockWipe) {
  auto& c = *commands_;
  int backups = 0;
  c.vault().store.backups.auto_backup = [&](vault::VaultStore&) { ++backups; };

  EXPECT_EQ(call(c, "vault_status").json, R"("new")");
  EXPECT_FALSE(fs::exists(data()));
  EXPECT_EQ(call(c, "vault_create").json, "null");
  EXPECT_EQ(call(c, "vault_status").json, R"("ready")");
  EXPECT_EQ(call(c, "vault_create").json, error_json(VaultError::already_exists));
  EXPECT_EQ(call(c, "records_list").json, error_json(VaultError::locked));  // create leaves it locked

  EXPECT_EQ(call(c, "vault_open").json, "null");
  EXPECT_EQ(call(c, "vault_open").json, "null");
  EXPECT_EQ(backups, 1);
  EXPECT_EQ(call(c, "records_write", {{"upserts", json::array({json(kPayment), json(kOwner)})}, {"deletes", json::array()}}).json, "null");
  EXPECT_EQ(backups, 2);
  EXPECT_EQ(call(c, "records_write", {{"upserts", json::array()}, {"deletes", {{{"entity", "payments"}, {"id", "p1"}}}}}).json,
            error_json(VaultError::payments_delete_forbidden));
  EXPECT_EQ(backups, 2);  // no backup after a refused write
  EXPECT_EQ(call(c, "records_write", {{"upserts", json::array()}, {"deletes", json::array()}}).json, "null");
  EXPECT_EQ(backups, 3);  // an empty write still gives the day's backup its chance
  const Reply listed = call(c, "records_list");
  EXPECT_EQ(listed.json, ordered({kOwner, kPayment}).dump());

  EXPECT_EQ(call(c, "vault_lock").json, "null");
  EXPECT_EQ(call(c, "vault_lock").json, "null");
  EXPECT_EQ(call(c, "records_list").json, error_json(VaultError::locked));
  EXPECT_EQ(call(c, "records_write", {{"upserts", json::array({json(kOwner)})}, {"deletes", json::array()}}).json,
            error_json(VaultError::locked));

  EXPECT_EQ(call(c, "vault_open").json, "null");
  EXPECT_EQ(call(c, "vault_wipe", {{"backups", false}}).json, "null");
  EXPECT_EQ(call(c, "records_list").json, error_json(VaultError::locked));
  EXPECT_EQ(call(c, "vault_status").json, R"("new")");
  EXPECT_EQ(call(c, "vault_create").json, "null");
}

TEST_F(VaultLifecycleCommands, RecoveryKeyCommands) {
  auto& c = *commands_;
  for (const char* name : {"recovery_reveal", "recovery_confirm_saved", "recovery_renew"}) {
    EXPECT_EQ(call(c, name).json, error_json(VaultError::locked)) << name;
  }
  ASSERT_EQ(call(c, "vault_create").json, "null");
  ASSERT_EQ(call(c, "vault_open").json, "null");
  ASSERT_EQ(call(c, "records_write", {{"upserts", json::array({json(kOwner)})}, {"deletes", json::array()}}).json, "null");
  // The day's backup is taken before the renewal: a renewal drops one still
  // copying under the old key, and only the next write asks for it again.
  c.vault().background_backup.wait_until_idle();

  const Reply shown = call(c, "recovery_reveal");
  ASSERT_TRUE(shown.ok);
  const std::string first_key = json::parse(shown.json).get<std::string>();
  EXPECT_EQ(first_key.size(), 29u);
  EXPECT_EQ(call(c, "recovery_reveal").json, shown.json);
  EXPECT_EQ(call(c, "recovery_confirm_saved").json, "null");
  EXPECT_EQ(call(c, "recovery_reveal").json, error_json(VaultError::recovery_key_hidden));

  const Reply renewed = call(c, "recovery_renew");
  ASSERT_TRUE(renewed.ok);
  const json result = json::parse(renewed.json);
  const std::string new_key = result["recoveryKey"];
  EXPECT_EQ(renewed.json, R"({"recoveryKey":")" + new_key + R"(","backupSaved":true})");
  c.vault().background_backup.wait_until_idle();
  std::vector<std::string> backups;
  for (const auto& e : fs::directory_iterator(data() / "yedekler")) backups.push_back(e.path().filename());
  std::sort(backups.begin(), backups.end());
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_TRUE(backups[0].starts_with("otomatik-")) << backups[0];
  EXPECT_TRUE(backups[1].starts_with("rk-yenileme-sonrasi-")) << backups[1];
  EXPECT_NE(new_key, first_key);
  EXPECT_EQ(call(c, "recovery_reveal").json, json(new_key).dump());
  // The renewal is final once the user confirms having saved the new key.
  EXPECT_EQ(call(c, "recovery_confirm_saved").json, "null");

  EXPECT_EQ(call(c, "recovery_open", {{"recoveryKey", "kısa"}}).json, error_json(VaultError::recovery_key_invalid));
  EXPECT_EQ(call(c, "recovery_open", {{"recoveryKey", first_key}}).json, error_json(VaultError::recovery_key_wrong));
  EXPECT_EQ(call(c, "records_list").json, error_json(VaultError::locked));
  EXPECT_EQ(call(c, "recovery_open", {{"recoveryKey", new_key}}).json, "null");
  EXPECT_EQ(call(c, "records_list").json, ordered::array({kOwner}).dump());
}

// Writers and readers race through the dispatcher: every call gets one reply,
// and no write is lost.
TEST_F(VaultLifecycleCommands, ParallelWritesAndListsEachGetOneReply) {
  auto& c = *commands_;
  ASSERT_EQ(call(c, "vault_create").json, "null");
  ASSERT_EQ(call(c, "vault_open").json, "null");

  constexpr int kSenders = 6;
  constexpr int kWritesEach = 10;
  constexpr int kCalls = kSenders * kWritesEach * 2;  // each write followed by a list
  std::atomic<int> replies{0};
  std::atomic<int> failures{0};
  std::promise<void> all_replied;
  auto count = [&](Reply r) {
    if (!r.ok) failures++;
    if (++replies == kCalls) all_replied.set_value();
  };
  std::vector<std::thread> senders;
  for (int t = 0; t < kSenders; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kWritesEach; ++i) {
        const json record = {{"entity", "owners"}, {"id", std::to_string(t) + "-" + std::to_string(i)}, {"data", json::object()}};
        c.dispatch(Caller{}, "records_write", json{{"upserts", {record}}, {"deletes", json::array()}}, count);
        c.dispatch(Caller{}, "records_list", json::object(), count);
      }
    });
  }
  for (auto& s : senders) s.join();
  ASSERT_EQ(all_replied.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(failures.load(), 0);

  std::set<std::string> ids;
  for (const auto& r : json::parse(call(c, "records_list").json)) ids.insert(r["id"].get<std::string>());
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kSenders * kWritesEach));
  commands_->shutdown();
  EXPECT_EQ(replies.load(), kCalls);  // nothing replied a second time
}

TEST_F(VaultLifecycleCommands, SecondInstanceWaitsForTheFirst) {
  ASSERT_EQ(call(*commands_, "vault_create").json, "null");
  ASSERT_EQ(call(*commands_, "vault_open").json, "null");
  auto second = instance();
  EXPECT_EQ(call(*second, "vault_status").json, R"("ready")");
  EXPECT_EQ(error_code(call(*second, "vault_open")), "in_use");
  EXPECT_EQ(error_code(call(*second, "vault_wipe", {{"backups", true}})), "in_use");

  // The end of the first instance frees the vault for the second.
  commands_->shutdown();
  EXPECT_EQ(call(*second, "vault_open").json, "null");
  EXPECT_EQ(call(*second, "records_list").json, "[]");
}

}  // namespace
}  // namespace pelko::commands

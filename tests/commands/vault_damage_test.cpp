// A vault database damaged on disk, as the page meets it: the open or the
// first listing answers `db_damaged` (never a wrong key, never a plain
// database failure), and a restore of a good backup with the recovery key
// makes the vault anew beside the damaged files, which are kept aside.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_helpers.h"
#include "commands/app_commands.h"
#include "support/temp_dir.h"
#include "vault/crypto/device_protection.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using pelko::testing::read_text;
using pelko::testing::write_text;
using testing::call;
using testing::error_code;

constexpr std::size_t kPage = 4096;

// What happens to the database file while the program is not running.
struct Damage {
  const char* name;
  std::function<std::string(std::string)> apply;
};

std::string flipped(std::string bytes, std::size_t at) {
  bytes.at(at) = static_cast<char>(bytes.at(at) ^ 0x10);
  return bytes;
}

const std::vector<Damage>& damages() {
  static const std::vector<Damage> list = {
      {"cut by 1 byte", [](std::string b) { return b.substr(0, b.size() - 1); }},
      {"cut by 1,000 bytes", [](std::string b) { return b.substr(0, b.size() - 1000); }},
      {"cut by 4,095 bytes", [](std::string b) { return b.substr(0, b.size() - 4095); }},
      {"a zeroed page in the middle",
       [](std::string b) {
         const std::size_t middle = b.size() / kPage / 2;
         return b.replace(middle * kPage, kPage, kPage, '\0');
       }},
      {"a flipped byte in the first page", [](std::string b) { return flipped(std::move(b), 2000); }},
      {"a flipped byte in the last page", [](std::string b) { return flipped(std::move(b), b.size() - 2000); }},
  };
  return list;
}

class VaultDamage : public ::testing::Test {
 protected:
  fs::path data() const { return dir_.path() / "data"; }
  fs::path backup() const { return dir_.path() / "out" / "yedek.tmb"; }

  // A vault of several pages, a backup of it and its recovery key; the
  // program is then closed.
  void SetUp() override {
    fs::create_directories(dir_.path() / "out");
    auto c = AppCommands::create(data(), 2);
    ASSERT_EQ(call(*c, "vault_create").json, "null");
    ASSERT_EQ(call(*c, "vault_open").json, "null");
    json upserts = json::array();
    for (int i = 0; i < 40; ++i) {
      upserts.push_back({{"entity", "statements"}, {"id", "s" + std::to_string(i)}, {"data", {{"note", std::string(400, 'x')}}}});
    }
    ASSERT_EQ(call(*c, "records_write", {{"upserts", upserts}, {"deletes", json::array()}}).json, "null");
    // Written last, a record too large for one page ends the file with its
    // overflow pages: damage there is met only when that record is read.
    const json large = {{{"entity", "yerel"}, {"id", "buyuk"}, {"data", {{"v", std::string(12000, 'y')}}}}};
    ASSERT_EQ(call(*c, "records_write", {{"upserts", large}, {"deletes", json::array()}}).json, "null");
    ASSERT_EQ(call(*c, "backup_export", {{"path", backup().string()}}).json, "null");
    key_ = json::parse(call(*c, "recovery_reveal").json).get<std::string>();
    listed_ = call(*c, "records_list").json;
    c->shutdown();
    whole_ = read_text(data() / "tesmaron.db");
    ASSERT_GE(whole_.size(), 6 * kPage);
  }

  // How the page's start meets the damage: the open's code, or the first
  // listing's when the open succeeds.
  static std::string start_code(AppCommands& c) {
    const Reply opened = call(c, "vault_open");
    if (!opened.ok) return error_code(opened);
    return error_code(call(c, "records_list"));
  }

  pelko::testing::TempDir dir_;
  vault::ScopedDeviceSecretPath device_secret_{dir_.path() / "config" / "device.key"};
  std::string key_;
  std::string listed_;
  std::string whole_;
};

TEST_F(VaultDamage, IsNamedAndARestoreMakesTheVaultAnewBesideIt) {
  for (const auto& damage : damages()) {
    SCOPED_TRACE(damage.name);
    for (const auto& e : fs::directory_iterator(data())) {
      if (e.path().filename().string().starts_with("bozuk-")) fs::remove_all(e.path());
    }
    const std::string damaged = damage.apply(whole_);
    write_text(data() / "tesmaron.db", damaged);

    auto c = AppCommands::create(data(), 2);
    EXPECT_EQ(start_code(*c), "db_damaged");
    // The restore panel after the open-failure screen: always with the key.
    ASSERT_EQ(call(*c, "backup_restore", {{"path", backup().string()}, {"recoveryKey", key_}}).json, "null");
    EXPECT_EQ(call(*c, "records_list").json, listed_);
    c->shutdown();

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(data())) {
      if (e.path().filename().string().starts_with("bozuk-")) aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(read_text(aside[0] / "tesmaron.db") == damaged);

    // The next start opens the new vault.
    auto again = AppCommands::create(data(), 2);
    EXPECT_EQ(call(*again, "vault_open").json, "null");
    EXPECT_EQ(call(*again, "records_list").json, listed_);
    again->shutdown();
    whole_ = read_text(data() / "tesmaron.db");
  }
}

}  // namespace
}  // namespace pelko::commands

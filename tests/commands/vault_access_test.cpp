// A vault whose files this user may not use: a database file that may only
// be read, a data folder that may not be searched or written. Each is named
// with its own code, nothing is taken for a new vault, and once the modes
// are mended the same running program opens the vault and writes again.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "call_helpers.h"
#include "commands/app_commands.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "vault/crypto/device_protection.h"

namespace pelko::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::error_code;

const json kWrite = {{"upserts", {{{"entity", "owners"}, {"id", "o1"}, {"data", {{"ad", "Ayşe"}}}}}},
                     {"deletes", json::array()}};

struct Spoil {
  const char* name;
  const char* path;  // below the data folder; "" for the folder itself
  mode_t mode;       // while spoilt
  mode_t mended;
  const char* status_code;  // of vault_status: "" for "ready"
  const char* open_code;
};

const Spoil kSpoils[] = {
    {"a database file that may only be read", "tesmaron.db", 0400, 0600, "", "db_read_only"},
    {"a data folder that may not be searched", "", 0000, 0700, "no_access", "no_access"},
    {"a data folder that may not be written", "", 0500, 0700, "", "no_access"},
};

TEST(VaultAccess, IsNamedAndMendedWithoutARestart) {
  for (const Spoil& spoil : kSpoils) {
    SCOPED_TRACE(spoil.name);
    const auto failures = pelko::testing::run_as_unprivileged([&] {
      std::vector<std::string> seen;
      auto expect = [&](const std::string& got, const std::string& want, const char* what) {
        if (got != want) seen.push_back(std::string(what) + ": got " + got + ", want " + want);
      };
      pelko::testing::TempDir dir;
      vault::ScopedDeviceSecretPath device_secret(dir.path() / "config" / "device.key");
      const fs::path data = dir.path() / "data";
      const fs::path spoilt = data / spoil.path;
      auto c = AppCommands::create(data, 2);
      expect(call(*c, "vault_create").json, "null", "create");
      expect(call(*c, "vault_open").json, "null", "first open");
      expect(call(*c, "records_write", kWrite).json, "null", "first write");
      const std::string listed = call(*c, "records_list").json;
      expect(call(*c, "vault_lock").json, "null", "lock");

      ::chmod(spoilt.c_str(), spoil.mode);
      const Reply status = call(*c, "vault_status");
      expect(status.ok ? "" : error_code(status), spoil.status_code, "status while spoilt");
      expect(error_code(call(*c, "vault_open")), spoil.open_code, "open while spoilt");
      expect(error_code(call(*c, "records_write", kWrite)), "locked", "write while spoilt");

      ::chmod(spoilt.c_str(), spoil.mended);
      expect(call(*c, "vault_status").json, R"("ready")", "status once mended");
      expect(call(*c, "vault_open").json, "null", "open once mended");
      expect(call(*c, "records_write", kWrite).json, "null", "write once mended");
      expect(call(*c, "records_list").json, listed, "records once mended");
      c->shutdown();
      return seen;
    });
    for (const auto& failure : failures) ADD_FAILURE() << failure;
  }
}

}  // namespace
}  // namespace pelko::commands

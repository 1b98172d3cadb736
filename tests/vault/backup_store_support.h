// Shared pieces of the data-folder backup tests: an open copy of the sample
// vault with its backups connected, a fixed clock, and a look at "yedekler".
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/clock.h"
#include "store_test_support.h"
#include "vault/store/vault_backups.h"

namespace pelko::vault::testing {

inline UtcTime utc(std::chrono::sys_days day, std::chrono::seconds in_day) {
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(day + in_day);
}

class BackupStoreTest : public StoreTest {
 protected:
  BackupStoreTest() { connect_backups(store_); }

  // The sample vault, opened (which takes the day's backup).
  void open_sample_vault() {
    use_sample_vault();
    const Status opened = open_with_device_key(store_);
    ASSERT_TRUE(opened.ok()) << error_code_name(opened.error());
  }

  std::filesystem::path backups() const { return data() / "yedekler"; }

  // Names in "yedekler", sorted; none when it does not exist.
  std::vector<std::string> backup_names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(backups(), ec)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScopedFixedClock clock_{utc(std::chrono::sys_days{std::chrono::year{2024} / 2 / 29}, std::chrono::hours{23})};
};

}  // namespace pelko::vault::testing

#include "base/vault_error.h"

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pelko {
namespace {

// The page keeps its own copy of these texts; both sides are checked against
// one fixture so they cannot drift apart.
nlohmann::json load_fixture() {
  std::ifstream in(PELKO_FIXTURES_DIR "/vault-errors.json");
  return nlohmann::json::parse(in);
}

TEST(VaultError, EveryCodeSerialisesToItsNameAndMessage) {
  const auto rows = load_fixture();
  ASSERT_EQ(rows.size(), static_cast<size_t>(kVaultErrorCount));
  for (const auto& row : rows) {
    const auto code = static_cast<VaultError>(row["code"].get<int>());
    const auto wire = serialize_error(code);
    EXPECT_EQ(wire.dump(), nlohmann::ordered_json({{"code", row["name"]}, {"message", row["message"]}}).dump())
        << row["name"];
    EXPECT_EQ(error_code_name(code), row["name"].get<std::string>());
  }
}

TEST(VaultError, WireFormPutsCodeBeforeMessage) {
  EXPECT_EQ(serialize_error(VaultError::io).dump(),
            R"({"code":"io","message":"Dosya okunamadı ya da yazılamadı."})");
}

TEST(VaultError, AnyFileSystemFailureIsIo) {
  EXPECT_EQ(io_error_to_vault_error(std::make_error_code(std::errc::permission_denied)), VaultError::io);
}

}  // namespace
}  // namespace pelko

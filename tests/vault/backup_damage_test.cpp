// Backup files cut short or with one bit flipped are refused, each with the
// code for where the damage is.
#include <gtest/gtest.h>

#include "backup_test_support.h"
#include "base/file_io.h"
#include "base/random.h"
#include "vault/backup/backup_export.h"
#include "vault/backup/backup_open.h"

namespace pelko::vault {
namespace {

using namespace testing;

constexpr VaultError kCaller = VaultError::backup_needs_recovery_key;

class DamagedBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every random byte of the file is a letter, so the byte right after the
    // header (the nonce's first) is never white space: a header length one
    // too long then always swallows a character the header may not end with.
    ScopedRandomSource letters([next = 0](std::span<std::uint8_t> out) mutable {
      for (auto& b : out) b = static_cast<std::uint8_t>('A' + next++ % 26);
    });
    ASSERT_TRUE(export_backup(vault.conn, vault.amk, vault.keys, dir / "tmp", dir / "good.tmb").ok());
    good = *read_whole_file(dir / "good.tmb");
    header_end = 12 + (good[8] | good[9] << 8);
  }

  // The first failure on the way from the file to its records.
  VaultError refusal(const std::vector<std::uint8_t>& bytes) {
    write_bytes(dir / "bad.tmb", bytes);
    auto file = read_backup_file(dir / "bad.tmb");
    if (!file) return file.error();
    auto records = verify_backup_payload(*file, vault.amk, dir / "tmp", kCaller);
    EXPECT_FALSE(records.ok());
    return records.ok() ? VaultError::io : records.error();
  }

  std::size_t offset_of(std::string_view text) const {
    return std::string(good.begin(), good.end()).find(text);
  }

  TempDir dir;
  OpenVault vault{dir.path()};
  std::vector<std::uint8_t> good;
  std::size_t header_end = 0;
};

TEST_F(DamagedBackup, CutShort) {
  const struct {
    std::size_t length;
    VaultError expected;
  } cases[] = {
      {0, VaultError::backup_corrupt},
      {7, VaultError::backup_corrupt},
      {11, VaultError::backup_corrupt},
      {12, VaultError::backup_corrupt},
      {header_end / 2, VaultError::backup_corrupt},
      {header_end - 1, VaultError::backup_corrupt},
      {header_end, kCaller},             // no payload
      {header_end + 39, kCaller},        // shorter than a sealed value
      {header_end + 40, kCaller},
      {(header_end + good.size()) / 2, kCaller},
      {good.size() - 1, kCaller},         // one byte of the tag missing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.length)}), c.expected)
        << "cut to " << c.length;
  }
}

TEST_F(DamagedBackup, OneBitFlipped) {
  const struct {
    const char* where;
    std::size_t offset;
    std::uint8_t bit;
    VaultError expected;
  } cases[] = {
      {"magic", 0, 0x01, VaultError::backup_corrupt},
      {"magic, case of a letter", 7, 0x20, VaultError::backup_corrupt},
      {"header length, low byte", 8, 0x01, VaultError::backup_corrupt},
      {"header length, high byte", 11, 0x80, VaultError::backup_corrupt},
      {"opening brace", 12, 0x01, VaultError::backup_corrupt},
      {"format text", offset_of("tesmaron-backup"), 0x20, VaultError::backup_corrupt},
      {"format_version 1 to 3", offset_of("\"format_version\":1") + 17, 0x02, VaultError::backup_version},
      {"format_version 1 to 0", offset_of("\"format_version\":1") + 17, 0x01, VaultError::backup_corrupt},
      {"a digit of created_at", offset_of("\"created_at\":\"") + 15, 0x01, kCaller},
      {"m_kib 8 to 9", offset_of("\"m_kib\":8") + 8, 0x01, kCaller},
      {"closing brace", header_end - 1, 0x01, VaultError::backup_corrupt},
      {"nonce", header_end, 0x01, kCaller},
      {"ciphertext", header_end + 24 + 100, 0x80, kCaller},
      {"tag", good.size() - 1, 0x01, kCaller},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    bytes[c.offset] ^= c.bit;
    EXPECT_EQ(refusal(bytes), c.expected) << c.where;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

}  // namespace
}  // namespace pelko::vault

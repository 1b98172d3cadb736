// The backup file's header and the reader's checks, in their order.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "backup_test_support.h"
#include "base/fs_faults.h"
#include "vault/backup/backup_file.h"

namespace pelko::vault {
namespace {

using namespace testing;
using nlohmann::ordered_json;

// Pins down the backup file's outer layout: how the header text is written, how magic, length and
// text frame it, and which error code the reader gives for each kind of damage. Most tests
// serialize sample_header(), alter the JSON or the bytes, wrap the result with backup_bytes() and
// pass it to parse_backup_file(). That call splits and checks without decrypting, so payloads here
// are arbitrary bytes. The last test goes through read_backup_file() instead, with real files and
// injected file-system faults.
ordered_json sample_json() { return ordered_json::parse(*serialize_backup_header(sample_header())); }

TEST(BackupHeader, IsWrittenCompactInItsMemberOrder) {
  EXPECT_EQ(*serialize_backup_header(sample_header()),
            R"({"format":"tesmaron-backup","format_version":1,"created_at":"2024-05-22T10:11:12.345Z",)"
            R"("schema_version":1,"kdf":{"alg":"argon2id","m_kib":8,"t":1,"p":1},)"
            R"("rk_salt":")" + std::string(32, 'a') + R"(","amk_wrapped":")" + std::string(144, 'b') +
            R"(","backup_salt":")" + std::string(32, 'c') + R"("})");
  BackupHeader bad = sample_header();
  // The byte 0xFF never occurs in UTF-8, so this text has no JSON form. The serializer must return
  // that as an error value, not let an exception out.
  bad.created_at = "\xff";
  EXPECT_EQ(serialize_backup_header(bad).error(), VaultError::backup_corrupt);
}

TEST(BackupHeader, PrefixIsMagicLengthAndText) {
  // 0x0102 (258) has two different non-zero bytes, so the length field shows its byte order: 02 01
  // 00 00, lowest byte first. The 12 bytes before the text are 8 of magic and 4 of length.
  const auto prefix = backup_prefix(std::string(0x0102, 'x'));
  ASSERT_EQ(prefix.size(), 12u + 0x0102);
  EXPECT_EQ(std::string(prefix.begin(), prefix.begin() + 8), "TMBACKUP");
  EXPECT_EQ(std::vector<std::uint8_t>(prefix.begin() + 8, prefix.begin() + 12),
            (std::vector<std::uint8_t>{0x02, 0x01, 0x00, 0x00}));
}

TEST(BackupReader, SplitsPrefixAndPayload) {
  const std::string text = *serialize_backup_header(sample_header());
  const std::vector<std::uint8_t> payload = {1, 2, 3};
  auto file = parse_backup_file(backup_bytes(text, payload));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->header(), sample_header());
  // The prefix covers magic, length and header text together. sealed_backup() gives these same
  // bytes to aead_seal() beside the plaintext, so the reader has to keep them exactly as they
  // stood in the file.
  EXPECT_EQ(file->prefix().size(), 12 + text.size());
  EXPECT_EQ(std::vector<std::uint8_t>(file->payload().begin(), file->payload().end()), payload);

  // A file may end right after its header.
  auto bare = parse_backup_file(backup_bytes(text));
  ASSERT_TRUE(bare.ok());
  EXPECT_TRUE(bare->payload().empty());
}

// Damage to the framing: checked before the header text is parsed.
TEST(BackupReader, RefusesBadFraming) {
  const std::string text = *serialize_backup_header(sample_header());
  auto wrong_case = backup_bytes(text);
  // Index 7 is the last letter of the magic, so a comparison that stops early or ignores case
  // would let this through.
  wrong_case[7] = 'p';
  auto past_end = backup_bytes(text);
  // Byte 8 is the lowest byte of the length. The sample text has 408 bytes (0x0198), so the field
  // now claims 409 (0x0199), one more than the file holds, as there is no payload to borrow from.
  past_end[8] = static_cast<std::uint8_t>(past_end[8] + 1);
  auto too_long = backup_bytes(std::string(65537, ' '));
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"11 bytes", bytes_of("TMBACKUP\0\0\0")},
      {"magic with one letter in lower case", wrong_case},
      {"header length past the end", past_end},
      {"header length 65,537", too_long},
      {"header length 0", backup_bytes("")},
  };
  for (const auto& c : cases) {
    auto file = parse_backup_file(c.bytes);
    ASSERT_FALSE(file.ok()) << c.name;
    EXPECT_EQ(file.error(), VaultError::backup_corrupt) << c.name;
  }
}

TEST(BackupReader, AcceptsAHeaderOfExactlyTheLimit) {
  auto j = sample_json();
  j["padding"] = "";
  // Measured with the empty member already in place, so its name, quotes and comma are counted:
  // 408 + 13 = 421. Each 'x' needs no escaping and adds exactly one byte, which brings the text to
  // the limit.
  const std::size_t base = j.dump().size();
  j["padding"] = std::string(kBackupMaxHeaderSize - base, 'x');
  const std::string text = j.dump();
  ASSERT_EQ(text.size(), kBackupMaxHeaderSize);
  EXPECT_TRUE(parse_backup_file(backup_bytes(text)).ok());
}

// nested(2) gives "[[]]". Placed in a header, the object around it counts as one more level, so
// nested(127) makes 128.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Header texts: each edit of a valid header and the code it gets.
TEST(BackupReader, ChecksTheHeaderInOrder) {
  const std::string valid = sample_json().dump();
  // Each edit starts from a fresh sample, so changes never add up from case to case.
  auto edited = [](auto&& edit) {
    auto j = sample_json();
    edit(j);
    return j.dump();
  };
  auto with = [&](const char* key, ordered_json value) {
    return edited([&](ordered_json& j) { j[key] = std::move(value); });
  };
  auto without = [&](const char* key) { return edited([&](ordered_json& j) { j.erase(key); }); };
  auto kdf = [&](std::uint32_t m, std::uint32_t t, std::uint32_t p) {
    return with("kdf", {{"alg", "argon2id"}, {"m_kib", m}, {"t", t}, {"p", p}});
  };
  // Edits the text itself, because a parsed 1e0 would be dumped again as 1.0. The 18 is the length
  // of "format_version":1 with its quotes, and the search relies on the compact form without
  // spaces.
  auto raw_version = [&](const char* literal) {
    std::string text = valid;
    text.replace(text.find("\"format_version\":1"), 18, std::string("\"format_version\":") + literal);
    return text;
  };
  const std::optional<VaultError> ok;
  // The paired faults fix the order: format is judged before format_version, and format_version
  // before the remaining members. Derivation costs outside m_kib 8 to 262,144, t 1 to 6 or p 1 to
  // 4 count as a version matter, while a wrong type or algorithm name is corruption. The m_kib
  // minimum is not scaled by the lanes here.
  const struct {
    const char* name;
    std::string text;
    std::optional<VaultError> expected;
  } cases[] = {
      {"valid", valid, ok},
      {"space and line feed after the value", valid + " \n", ok},
      {"tab and carriage return after the value", valid + "\t\r", ok},
      {"another character after the value", valid + " x", VaultError::backup_corrupt},
      {"byte-order mark", "\xef\xbb\xbf" + valid, VaultError::backup_corrupt},
      {"not JSON", "{\"format\":", VaultError::backup_corrupt},
      {"not an object", "[1]", VaultError::backup_corrupt},
      {"extra member", with("note", "x"), ok},
      {"128 levels of nesting", with("deep", ordered_json::parse(nested(127))), ok},
      {"129 levels of nesting", with("deep", ordered_json::parse(nested(128))), VaultError::backup_corrupt},
      {"format in another case", with("format", "tesmaron-Backup"), VaultError::backup_corrupt},
      {"format missing", without("format"), VaultError::backup_corrupt},
      {"format_version 2", with("format_version", 2), VaultError::backup_version},
      {"format_version 2 without backup_salt",
       edited([](ordered_json& j) { j["format_version"] = 2; j.erase("backup_salt"); }), VaultError::backup_version},
      {"format_version 2 with another format",
       edited([](ordered_json& j) { j["format_version"] = 2; j["format"] = "x"; }), VaultError::backup_corrupt},
      {"format_version 0", with("format_version", 0), VaultError::backup_corrupt},
      {"format_version -1", with("format_version", -1), VaultError::backup_corrupt},
      {"format_version 1.0", raw_version("1.0"), VaultError::backup_corrupt},
      {"format_version 1e0", raw_version("1e0"), VaultError::backup_corrupt},
      {"format_version \"1\"", with("format_version", "1"), VaultError::backup_corrupt},
      {"format_version missing", without("format_version"), VaultError::backup_corrupt},
      {"backup_salt missing", without("backup_salt"), VaultError::backup_corrupt},
      {"created_at missing", without("created_at"), VaultError::backup_corrupt},
      {"schema_version as text", with("schema_version", "1"), VaultError::backup_corrupt},
      {"schema_version negative", with("schema_version", -1), VaultError::backup_corrupt},
      {"rk_salt as number", with("rk_salt", 7), VaultError::backup_corrupt},
      {"kdf alg in upper case", with("kdf", {{"alg", "Argon2id"}, {"m_kib", 8}, {"t", 1}, {"p", 1}}),
       VaultError::backup_corrupt},
      {"kdf at its largest", kdf(262144, 6, 4), ok},
      {"kdf m_kib 8 with 4 lanes", kdf(8, 1, 4), ok},
      {"kdf m_kib 262,145", kdf(262145, 1, 1), VaultError::backup_version},
      {"kdf m_kib 7", kdf(7, 1, 1), VaultError::backup_version},
      {"kdf t 7", kdf(8, 7, 1), VaultError::backup_version},
      {"kdf t 0", kdf(8, 0, 1), VaultError::backup_version},
      {"kdf p 5", kdf(64, 1, 5), VaultError::backup_version},
  };
  for (const auto& c : cases) {
    auto file = parse_backup_file(backup_bytes(c.text));
    if (!c.expected) {
      // The macro evaluates the message only on failure, so error() is not called on a successful
      // result.
      EXPECT_TRUE(file.ok()) << c.name << ": " << error_code_name(file.error());
    } else {
      ASSERT_FALSE(file.ok()) << c.name;
      EXPECT_EQ(file.error(), *c.expected) << c.name;
    }
  }
}

TEST(BackupReader, ChecksTheFileSizeBeforeReading) {
  TempDir dir;
  EXPECT_EQ(read_backup_file(dir / "missing.tmb").error(), VaultError::io);

  // Sparse files: a valid start, then zeros up to the size under test.
  const auto bytes = backup_bytes(*serialize_backup_header(sample_header()));
  auto sized = [&](const std::string& name, std::uint64_t size) {
    const auto path = dir / name;
    write_bytes(path, bytes);
    // Growing a file this way fills it with zeros, which the reader sees as payload. With size
    // equal to bytes.size() the file stays as written.
    std::filesystem::resize_file(path, size);
    return path;
  };
  EXPECT_EQ(read_backup_file(sized("over.tmb", kBackupMaxFileSize + 1)).error(), VaultError::backup_corrupt);
  {
    // Refused on its size alone: opened to be judged, but nothing is read.
    ScopedFsFault no_reading(1, FsStep::read);
    // Had the reader got as far as reading, the fault would have turned this into an io error.
    EXPECT_EQ(read_backup_file(dir / "over.tmb").error(), VaultError::backup_corrupt);
    EXPECT_FALSE(no_reading.fired());
  }
  EXPECT_TRUE(read_backup_file(sized("limit.tmb", kBackupMaxFileSize)).ok());
  std::filesystem::remove(dir / "limit.tmb");

  const auto small = sized("small.tmb", bytes.size());
  // Trouble with the disk must be told apart from a damaged backup: the file is valid, so a
  // failure at any of these steps gives io, not backup_corrupt.
  for (FsStep step : {FsStep::stat, FsStep::open, FsStep::read}) {
    ScopedFsFault fault(1, step);
    EXPECT_EQ(read_backup_file(small).error(), VaultError::io);
  }
}

}  // namespace
}  // namespace pelko::vault

/*
 * Feeds parse_public_key_setting and verify_minisign with signature files from two sources:
 * fixtures made by the minisign tool, and texts that a TestSigner builds in memory. Small helpers
 * set one field of SignOptions, so a signature can be wrong in one place and right elsewhere. The
 * table rows name the expected message, and an empty one means success; the message is compared as
 * a whole, so a refusal for the wrong reason fails as well.
 */
#include "updater/minisign.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "updater/support/test_signer.h"
#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

using testing::SignOptions;
using testing::TestSigner;
using testing::bytes_of;

// A file that cannot be opened gives an empty string here, so a missing fixture shows up in the
// caller, first as a wrong size.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(PELKO_UPDATER_FIXTURES) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

SignOptions hashed(bool prehashed) {
  SignOptions o;
  o.prehashed = prehashed;
  return o;
}

SignOptions claiming(const std::array<std::uint8_t, 8>& key_id) {
  SignOptions o;
  o.claimed_key_id = key_id;
  return o;
}

SignOptions with_broken_global_signature() {
  SignOptions o;
  o.break_global_signature = true;
  return o;
}

// Signatures made by the minisign tool itself, in both its formats.
TEST(Minisign, AcceptsSignaturesOfTheMinisignTool) {
  // The setting is the base64 of the whole key file, comment line included, hence one more
  // encoding of a file that already holds base64. 152 characters are 38 groups of four, which
  // means a file of 112 to 114 bytes.
  std::string setting = testing::encode_base64(read_fixture("signer.pub"));
  ASSERT_EQ(setting.size(), 152u);
  auto key = parse_public_key_setting(setting);
  ASSERT_TRUE(key.ok()) << key.error().message;
  // minisign prints the key id as a little-endian number: 61D3CE09476B8EEC.
  EXPECT_EQ(key.value().key_id[0], 0xEC);
  // Checking both ends settles the byte order: the last printed pair, EC, is stored first and the
  // first pair, 61, last.
  EXPECT_EQ(key.value().key_id[7], 0x61);

  std::string package = read_fixture("package.bin");
  for (const char* sig : {"package.bin.hashed.minisig", "package.bin.legacy.minisig"}) {
    SCOPED_TRACE(sig);
    EXPECT_TRUE(verify_minisign(key.value(), read_fixture(sig), bytes_of(package)).ok());
    std::string altered = package;
    altered[0] ^= 0x20;
    EXPECT_FALSE(verify_minisign(key.value(), read_fixture(sig), bytes_of(altered)).ok());
  }
}

TEST(Minisign, SignatureTable) {
  TestSigner signer;
  auto key = parse_public_key_setting(signer.public_key_setting());
  ASSERT_TRUE(key.ok());
  // The literal is split because a hex escape takes in every hex digit after it, and the E of ELF
  // is one.
  const std::string package = "\x7f" "ELF pelko 0.2.4 program bytes";
  std::string flipped = package;
  flipped[5] ^= 0x01;
  std::array<std::uint8_t, 8> other_id = signer.key_id();
  // One byte inside the id differs, so comparing just part of the id could miss it.
  other_id[3] ^= 0xff;

  struct Case {
    const char* name;
    std::string signature_file;
    std::string data;
    std::string_view failure;  // empty: accepted
  };
  // Both texts are 10 characters long, so the file keeps its layout and its signatures. What
  // changes is the comment, which the global signature covers.
  auto altered_comment = [&](bool prehashed) {
    std::string file = signer.sign(package, hashed(prehashed));
    file.replace(file.find("file:pelko"), 10, "file:other");
    return file;
  };
  // In the row with the other key id the signature is made by the right key, so the claimed id
  // alone must cause the refusal. In the row cut short the four lines are there, but 4 base64
  // characters hold at most 3 bytes, while tag, id and signature need 2 + 8 + 64 = 74.
  const Case cases[] = {
      {"hashed", signer.sign(package, hashed(true)), package, {}},
      {"legacy", signer.sign(package, hashed(false)), package, {}},
      {"empty file", signer.sign(std::string_view{}), "", {}},
      {"hashed, flipped byte", signer.sign(package, hashed(true)), flipped, texts::signature_mismatch},
      {"legacy, flipped byte", signer.sign(package, hashed(false)), flipped, texts::signature_mismatch},
      {"other key id", signer.sign(package, claiming(other_id)), package, texts::unknown_signer},
      {"bad global signature", signer.sign(package, with_broken_global_signature()), package,
       texts::signature_mismatch},
      {"altered trusted comment", altered_comment(true), package, texts::signature_mismatch},
      {"legacy, altered trusted comment", altered_comment(false), package, texts::signature_mismatch},
      {"signature line cut short", "untrusted comment: x\nRUQ=\ntrusted comment: t\nAA==\n", package,
       texts::bad_signature_text},
      {"not a signature file", "hello", package, texts::bad_signature_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = verify_minisign(key.value(), c.signature_file, bytes_of(c.data));
    if (c.failure.empty()) {
      EXPECT_TRUE(result.ok()) << result.error().message;
    } else {
      EXPECT_EQ(result.ok() ? "accepted" : result.error().message, c.failure);
    }
  }
}

// The forged file is well formed and its signatures hold under the impostor's own key. The id
// matches, so the refusal has to come from checking against the trusted public key, which is why a
// mismatch is expected and not an unknown signer.
TEST(Minisign, SignatureOfAnotherKeyUnderTheSameIdIsRefused) {
  TestSigner trusted, impostor;
  auto key = parse_public_key_setting(trusted.public_key_setting());
  ASSERT_TRUE(key.ok());
  std::string forged = impostor.sign(std::string_view("payload"), claiming(trusted.key_id()));
  auto result = verify_minisign(key.value(), forged, bytes_of("payload"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, texts::signature_mismatch);
}

TEST(Minisign, BuiltInKeySettingTable) {
  TestSigner signer;
  struct Case {
    const char* name;
    std::string setting;
    std::string_view failure;
  };
  // The first 100 characters are 25 whole groups, so that row is still valid base64 and fails on
  // its content: 75 bytes, the 39 of the comment line and 36 of the 56 key characters. The last
  // row decodes to a complete key line, yet is refused for lack of the comment line.
  const Case cases[] = {
      {"valid", signer.public_key_setting(), {}},
      {"empty", "", texts::no_public_key},
      {"not base64", "not base64!", texts::bad_public_key},
      {"cut short", signer.public_key_setting().substr(0, 100), texts::bad_public_key},
      {"key line only", testing::encode_base64(signer.public_key_file().substr(
                            signer.public_key_file().find('\n') + 1)),
       texts::bad_public_key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto key = parse_public_key_setting(c.setting);
    if (c.failure.empty()) {
      EXPECT_TRUE(key.ok() && key.value().key_id == signer.key_id());
    } else {
      EXPECT_EQ(key.ok() ? "accepted" : key.error().message, c.failure);
    }
  }
}

}  // namespace
}  // namespace pelko::updater

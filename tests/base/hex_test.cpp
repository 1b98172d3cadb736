/*
 * Tests that hex encoding gives lower case with two digits a byte, and that decoding takes either
 * case but gives nullopt for malformed text.
 */
#include "base/hex.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

TEST(Hex, EncodesLowerCaseHighNibbleFirst) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x0f, 0xab, 0xff, 0x10};
  EXPECT_EQ(hex_encode(bytes), "000fabff10");
  EXPECT_EQ(hex_encode_secret(bytes).text(), "000fabff10");
  EXPECT_EQ(hex_encode({}), "");
}

TEST(Hex, DecodeTable) {
  struct Case {
    std::string_view text;
    std::optional<std::vector<std::uint8_t>> bytes;
  };
  // Empty text is valid and gives an empty vector, not nullopt. "0x00", "abcg" and the text with a
  // NUL byte have an even length, so it is the character that gets them refused.
  const Case cases[] = {
      {"", std::vector<std::uint8_t>{}},
      {"00ff", std::vector<std::uint8_t>{0x00, 0xff}},
      {"ABcd", std::vector<std::uint8_t>{0xab, 0xcd}},  // either case
      {"abc", std::nullopt},                            // odd length
      {"0x00", std::nullopt},
      {"ab cd", std::nullopt},
      {"abcg", std::nullopt},
      {std::string_view("a\0", 2), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_decode(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace pelko

/*
 * Checks how 15 bytes become a 24-character recovery key, how that key is grouped for display, and
 * how typed text is brought back to the plain form. The 120 bits split evenly into 24 characters
 * of 5 bits, so no padding is needed.
 */
#include "vault/crypto/recovery_key.h"

#include <numeric>
#include <regex>

#include <gtest/gtest.h>

#include "base/random.h"

namespace pelko::vault {
namespace {

TEST(RecoveryKey, GeneratedFromFixedBytes) {
  ScopedRandomSource fixed([](std::span<std::uint8_t> out) { std::iota(out.begin(), out.end(), 0); });
  const SecretBytes key = generate_recovery_key();
  // Bits are taken from the top of each byte: 00 01 02 03 04 splits into the values 0 0 0 16 4 0
  // 24 4, which are written 000G40R4.
  EXPECT_EQ(key.text(), "000G40R40M30E209185GR38E");
  EXPECT_EQ(format_recovery_key(key.text()).text(), "000G-40R4-0M30-E209-185G-R38E");

  const std::array<std::uint8_t, 15> ones{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                          0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
  EXPECT_EQ(encode_recovery_key(ones).text(), "ZZZZZZZZZZZZZZZZZZZZZZZZ");
}

TEST(RecoveryKey, GeneratedKeysUseTheAlphabetAndDisplayInSixGroups) {
  // The alphabet leaves out I, L, O and U. Six groups of four and five hyphens make 29 characters.
  const std::regex display("[0-9A-HJKMNP-TV-Z]{4}(-[0-9A-HJKMNP-TV-Z]{4}){5}");
  for (int i = 0; i < 20; ++i) {
    const SecretBytes key = generate_recovery_key();
    ASSERT_EQ(key.size(), kRecoveryKeyLength);
    const SecretBytes shown = format_recovery_key(key.text());
    EXPECT_EQ(shown.size(), kRecoveryKeyDisplayLength);
    EXPECT_TRUE(std::regex_match(std::string(shown.text()), display)) << shown.text();
  }
}

TEST(RecoveryKey, ParseTable) {
  const std::string_view canonical = "000G40R40M30E209185GR38E";
  struct Case {
    std::string_view typed;
    std::optional<std::string_view> parsed;  // nothing: recovery_key_invalid
  };
  // Separators and surrounding white space are dropped before the length counts, so the
  // 29-character display form passes and a line of separators alone is as invalid as an empty one.
  // U has no digit it stands for and is refused, unlike I, L and O.
  const Case cases[] = {
      {"000G40R40M30E209185GR38E", canonical},
      {"000G-40R4-0M30-E209-185G-R38E", canonical},
      {"000g-40r4-0m30-e209-185g-r38e", canonical},
      {"000G 40R4 0M30 E209 185G R38E", canonical},
      {"000G_40R4_0M30_E209_185G_R38E", canonical},
      {" \t\u00a0\u3000000G40R40M30E209185GR38E\r\n\u2028", canonical},
      {"0-0-0-G40R40M30E209185GR38E-", canonical},  // separators inside groups
      // I, L -> 1 and O -> 0, in either case.
      {"oOoG40R40M30E2i9Il5GR38E", "000G40R40M30E219115GR38E"},
      {"000G40R40M30E209185GR38U", std::nullopt},
      {"000G40R40M30E209185GR38u", std::nullopt},
      {"000G40R40M30E209185GR38", std::nullopt},    // 23
      {"000G40R40M30E209185GR38EE", std::nullopt},  // 25
      {"", std::nullopt},
      {" - _ ", std::nullopt},
      {"000G40R40M30E209185GR38\uff25", std::nullopt},  // full-width E
      {"000G.40R40M30E209185GR38E", std::nullopt},
      {"000G40R40M30E209185GR38\xff", std::nullopt},    // not UTF-8
  };
  for (const auto& c : cases) {
    const auto r = parse_recovery_key(c.typed);
    if (c.parsed) {
      ASSERT_TRUE(r.ok()) << c.typed;
      // Compared as text, so every accepted spelling must come out in upper case without
      // separators.
      EXPECT_EQ(r->text(), *c.parsed) << c.typed;
    } else {
      ASSERT_FALSE(r.ok()) << c.typed;
      EXPECT_EQ(r.error(), VaultError::recovery_key_invalid) << c.typed;
    }
  }
}

}  // namespace
}  // namespace pelko::vault

/*
 * Tests reading version texts, refusing malformed ones and deciding whether an offered version is
 * newer than the running one.
 */
#include "base/semver.h"

#include <tuple>

#include <gtest/gtest.h>

namespace pelko {
namespace {

TEST(SemVer, UpdateIsOfferedOnlyForANewerVersion) {
  struct Case {
    const char* running;
    const char* offered;
    bool newer;
  };
  // Numbers compare as numbers, so 0.2.10 is above 0.2.9 and rc.10 above rc.2. A prerelease is
  // below its release, a numeric part below a worded one (9 before alpha), and a longer list above
  // the shorter one it begins with. Build text does not count: 0.2.3+build.7 is not newer than
  // 0.2.3.
  const Case cases[] = {
      {"0.2.3", "0.2.2", false},          {"0.2.3", "0.2.3", false},
      {"0.2.3", "0.2.4", true},           {"0.2.9", "0.2.10", true},
      {"0.2.10", "0.2.9", false},         {"0.9.9", "1.0.0", true},
      {"1.0.0", "0.99.99", false},        {"1.0.0-rc.1", "1.0.0", true},
      {"1.0.0", "1.0.0-rc.1", false},     {"1.0.0-alpha", "1.0.0-alpha.1", true},
      {"1.0.0-rc.2", "1.0.0-rc.10", true}, {"1.0.0-rc.1", "1.0.0-beta", false},
      {"1.0.0-9", "1.0.0-alpha", true},   {"0.2.3", "0.2.3+build.7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.running) + " -> " + c.offered);
    auto running = parse_semver(c.running), offered = parse_semver(c.offered);
    ASSERT_TRUE(running && offered);
    EXPECT_EQ(is_newer(*offered, *running), c.newer);
  }
}

TEST(SemVer, ReadsTheParts) {
  struct Case {
    const char* text;
    SemVer want;
  };
  // The prerelease is split at its dots and its numbers stay text, so "rc.1" gives "rc" and "1";
  // the build text is dropped.
  const Case cases[] = {
      {"0.2.3", {0, 2, 3, {}}},
      {"10.0.12", {10, 0, 12, {}}},
      {"2.0.0-rc.1+build.5", {2, 0, 0, {"rc", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = parse_semver(c.text);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::tie(got->major, got->minor, got->patch, got->prerelease),
              std::tie(c.want.major, c.want.minor, c.want.patch, c.want.prerelease));
  }
}

TEST(SemVer, RefusesMalformedVersions) {
  // Leading zeros are refused in the core and in numeric prerelease parts. The last text has a
  // major number too large for 64 bits, which must fail rather than wrap.
  for (const char* text : {"", "0.2", "0.2.4.1", "v0.2.4", "01.2.3", "0.2.x", "0.2.4-", "0.2.4-01",
                           "0.2.4+", "0.2.4-rc..1", " 0.2.4", "-1.2.3", "99999999999999999999.0.0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_semver(text).has_value());
  }
}

}  // namespace
}  // namespace pelko

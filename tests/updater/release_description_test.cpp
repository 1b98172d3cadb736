/*
 * Gives read_release_description JSON texts with 0.2.3 as the running version and checks its three
 * outcomes: an error, a success without a value when nothing newer is offered, and a success that
 * holds a Release. The first test covers the Release and its fields, the table the other two.
 */
#include "updater/release_description.h"

#include <gtest/gtest.h>

#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

// The description lists two platforms; url and signature must come from the one asked for, while
// raw keeps both. The signature is handed on as it stands in the JSON, still encoded.
TEST(ReleaseDescription, ReadsTheOfferedPackage) {
  auto running = parse_semver("0.2.3");
  auto result = read_release_description(R"({
      "version": "0.2.4", "notes": "Hata düzeltmeleri", "pub_date": "2025-03-01T10:00:00Z",
      "platforms": {"linux-x86_64": {"url": "https://example.test/pelko-0.2.4", "signature": "c2ln"},
                    "windows-x86_64": {"url": "https://example.test/pelko.msi", "signature": "eA=="}}})",
                                         *running, "linux-x86_64");
  ASSERT_TRUE(result.ok()) << result.error().message;
  // A readable description can still offer nothing, so the optional is checked before it is
  // dereferenced.
  ASSERT_TRUE(result.value().has_value());
  const Release& r = *result.value();
  EXPECT_EQ(r.version, "0.2.4");
  EXPECT_EQ(r.notes, "Hata düzeltmeleri");
  EXPECT_EQ(r.pub_date, "2025-03-01T10:00:00Z");
  EXPECT_EQ(r.url, "https://example.test/pelko-0.2.4");
  EXPECT_EQ(r.signature, "c2ln");
  EXPECT_EQ(r.raw["platforms"].size(), 2u);
}

TEST(ReleaseDescription, OutcomeTable) {
  auto running = parse_semver("0.2.3");
  const std::string entry = R"({"linux-x86_64": {"url": "https://x.test/p", "signature": "c2ln"}})";
  struct Case {
    const char* name;
    std::string body;
    std::string_view failure;  // empty: no update
  };
  // The rows fix the order of the checks. 0.2.2 without platforms is no error, because an older
  // version ends the reading before packages matter; 0.2.4 without them is one. A version of the
  // wrong type counts as a bad description, but a text with two parts, 0.3, as a bad version.
  const Case cases[] = {
      {"same version", R"({"version": "0.2.3", "platforms": )" + entry + "}", {}},
      {"older version, no packages at all", R"({"version": "0.2.2"})", {}},
      {"not JSON", "<html>", texts::bad_description},
      {"not an object", "[1]", texts::bad_description},
      {"no version", R"({"platforms": )" + entry + "}", texts::bad_description},
      {"version not a text", R"({"version": 3, "platforms": )" + entry + "}", texts::bad_description},
      {"malformed version", R"({"version": "0.3", "platforms": )" + entry + "}", texts::bad_version},
      {"newer without platforms", R"({"version": "0.2.4"})", texts::bad_description},
      {"newer without this platform",
       R"({"version": "0.2.4", "platforms": {"windows-x86_64": {"url": "https://x.test/p", "signature": "c2ln"}}})",
       texts::no_linux_package},
      {"newer without signature",
       R"({"version": "0.2.4", "platforms": {"linux-x86_64": {"url": "https://x.test/p"}}})",
       texts::bad_description},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = read_release_description(c.body, *running, "linux-x86_64");
    if (c.failure.empty()) {
      // Both parts are needed: an error must not pass for the absence of an update.
      EXPECT_TRUE(result.ok() && !result.value().has_value());
    } else {
      EXPECT_EQ(result.ok() ? "accepted" : result.error().message, c.failure);
    }
  }
}

}  // namespace
}  // namespace pelko::updater

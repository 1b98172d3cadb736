// Serving the page's files from a table generated out of fixtures/site.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "assets/brotli_stream.h"
#include "assets/perfect_hash.h"
#include "assets/request_path.h"
#include "assets/resolve_asset.h"
#include "assets/security_policy.h"

namespace pelko::assets {
// These tests follow a request from its escaped path to the answer sent back. The path is decoded,
// looked up in a table with fallbacks, and the stored Brotli bytes are unpacked. Answers from the
// fixture table are compared with the fixture files themselves, while small tables made by hand
// cover damaged and missing entries. The decoder, the path decoding and the slot layout are also
// tested alone, since a lookup rests on all three.
const AssetTable& fixture_site_assets();
}

namespace {

using namespace pelko::assets;

// A file that can't be opened gives an empty string and no error, so a wrong name shows up as a
// mismatch in the caller.
std::string fixture_file(const std::string& rel) {
  std::ifstream in(std::string(PELKO_HOST_FIXTURES) + "/site/" + rel, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Case {
  const char* request;
  const char* key;  // the entry that answers
  const char* content_type;
  bool policy;
};

TEST(ResolveAsset, FindsFilesWithFallbacksAndTypes) {
  // The fallbacks show in the pairs: "/guide" finds the file with .html added, "/docs/" finds the
  // index inside that folder, and an unknown path ends at "/index.html". Escapes are decoded
  // before the lookup, so "%2F" works as a folder separator.
  const Case cases[] = {
      {"/", "/index.html", "text/html", true},
      {"", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/index.html/", "/index.html", "text/html", true},
      {"/guide", "/guide.html", "text/html", true},
      {"/docs/", "/docs/index.html", "text/html", true},
      {"/no/such/page", "/index.html", "text/html", true},
      {"/assets/app.js", "/assets/app.js", "text/javascript", false},
      {"/assets/styles.css", "/assets/styles.css", "text/css", false},
      {"/assets/logo.svg", "/assets/logo.svg", "image/svg+xml", false},
      {"/assets/miles%5Fsmiles.png", "/assets/miles_smiles.png", "image/png", false},
      {"/assets/photo.jpg", "/assets/photo.jpg", "image/jpeg", false},
      {"/assets/picture.webp", "/assets/picture.webp", "image/webp", false},
      {"/assets/inter.woff2", "/assets/inter.woff2", "application/font-woff", false},
      {"/assets%2Fapp.js", "/assets/app.js", "text/javascript", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    auto asset = resolve_asset(fixture_site_assets(), c.request, kContentSecurityPolicy);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->key, c.key);
    EXPECT_EQ(asset->content_type, c.content_type);
    EXPECT_EQ(asset->policy.has_value(), c.policy);
    EXPECT_EQ(asset->bytes, fixture_file(std::string(c.key).substr(1)));
  }
}

TEST(ResolveAsset, PagePolicyCarriesItsInlineScriptHashOnly) {
  auto index = resolve_asset(fixture_site_assets(), "/", kContentSecurityPolicy);
  ASSERT_TRUE(index && index->policy);
  EXPECT_EQ(*index->policy,
            "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'sha256-C7I6u0T6UqM1EOZ1POxUlzbP5S70hRfp/O6Z1zyAmIQ='; "
            "connect-src 'self' ipc: http://ipc.localhost " PELKO_BACKEND_ORIGIN);

  // This page gets the constant unchanged, so a hash found for one page must not leak into the
  // policy of another.
  auto guide = resolve_asset(fixture_site_assets(), "/guide.html", kContentSecurityPolicy);
  ASSERT_TRUE(guide && guide->policy);
  EXPECT_EQ(*guide->policy, kContentSecurityPolicy);
}

TEST(ServeAsset, HeadersOnEveryAnswerAndPolicyOnHtmlOnly) {
  // Names are kept in the order they were added, so the comparisons below fix the order of the
  // headers as well as their presence.
  auto header_names = [](const HttpAnswer& a) {
    std::vector<std::string> names;
    for (const auto& [name, value] : a.headers) names.push_back(name);
    return names;
  };
  HttpAnswer page = serve_asset(fixture_site_assets(), "/", kContentSecurityPolicy);
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(header_names(page),
            (std::vector<std::string>{"Content-Type", "Access-Control-Allow-Origin", "Content-Security-Policy"}));

  HttpAnswer script = serve_asset(fixture_site_assets(), "/assets/app.js", kContentSecurityPolicy);
  EXPECT_EQ(script.status, 200);
  EXPECT_EQ(header_names(script), (std::vector<std::string>{"Content-Type", "Access-Control-Allow-Origin"}));
}

std::string brotli(std::string_view text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
  // The encoder reads size as the room in out and writes back the length used, which is why out is
  // cut to it afterwards.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// The span only points into s, so the string must outlive it; a temporary lasts just to the end of
// the full expression.
std::span<const unsigned char> bytes_of(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// A hand-made table whose "/broken.js" stream is damaged.
struct DamagedTable {
  std::string page = brotli("<!doctype html><title>p</title>");
  std::string garbage = "not a brotli stream at all";
  std::vector<std::string> keys{"/index.html", "/broken.js"};
  // Members are initialised in the order they are declared, so keys must stay above layout.
  PerfectHashLayout layout = build_perfect_hash(keys);
  std::vector<AssetEntry> slots;
  AssetTable table;

  DamagedTable() {
    // This follows the order of keys, as one index picks from both: a slot holding 1 gets
    // "/broken.js" and the garbage bytes. Slots without an index keep an empty entry.
    const std::string* data[] = {&page, &garbage};
    slots.resize(layout.slots.size());
    for (std::size_t s = 0; s < layout.slots.size(); ++s)
      if (layout.slots[s]) slots[s] = {keys[*layout.slots[s]], bytes_of(*data[*layout.slots[s]]), {}};
    table = {slots, layout.displacements};
  }
};

// The key is present but get yields nothing for it, so the lookup moves on to the fallbacks and
// ends at the index page.
TEST(ResolveAsset, UndecodableEntryCountsAsAbsent) {
  DamagedTable damaged;
  EXPECT_FALSE(damaged.table.get("/broken.js"));
  auto asset = resolve_asset(damaged.table, "/broken.js", kContentSecurityPolicy);
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->key, "/index.html");
}

// With no entries even the fallback to "/index.html" fails, which is the case that leads to a 404.
TEST(ServeAsset, NotFoundWhenNothingMatches) {
  AssetTable empty_table{};
  EXPECT_FALSE(resolve_asset(empty_table, "/", kContentSecurityPolicy));
  EXPECT_EQ(serve_asset(empty_table, "/x", kContentSecurityPolicy).status, 404);
}

TEST(BrotliStream, RefusesTruncatedOrTrailingBytes) {
  // The output is 20004 bytes from a very short stream, and the different ending shows that the
  // last part arrives too.
  const std::string text(20000, 'a');
  const std::string packed = brotli(text + "tail");
  EXPECT_EQ(brotli_decompress(bytes_of(packed)), text + "tail");
  // A stream one byte short, one with a byte after its end, and an empty one must each give no
  // result, not a partial text.
  EXPECT_FALSE(brotli_decompress(bytes_of(packed).first(packed.size() - 1)));
  EXPECT_FALSE(brotli_decompress(bytes_of(packed + "x")));
  EXPECT_FALSE(brotli_decompress({}));
}

TEST(PercentDecode, DecodesEscapesAndReplacesInvalidUtf8) {
  // A broken sequence becomes one U+FFFD: "%e2%82" is two bytes of a three-byte character and
  // gives a single mark. Malformed escapes such as "%zz" stay as written. The split literal keeps
  // "ab" from being read as part of the hex escape.
  const std::pair<const char*, const char*> cases[] = {
      {"/a%20b", "/a b"},
      {"/%C5%9Fablon", "/\xC5\x9F" "ablon"},
      {"/%FFx", "/\xEF\xBF\xBDx"},
      {"/%e2%82", "/\xEF\xBF\xBD"},
      {"/100%", "/100%"},
      {"/%zz", "/%zz"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(percent_decode(in), want) << in;
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlot) {
  for (std::size_t n : {0u, 1u, 2u, 43u, 700u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back("/assets/file-" + std::to_string(i * 7919) + ".js");
    PerfectHashLayout layout = build_perfect_hash(keys);
    // Holds for no keys as well, so the slot count passed to the lookup is at least one.
    ASSERT_FALSE(layout.slots.empty());
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t slot = perfect_hash_slot(keys[i], layout.displacements, layout.slots.size());
      // Each slot holds one key's index, so if two keys shared a slot, the check would fail for
      // one of them.
      ASSERT_EQ(layout.slots[slot], i) << keys[i];
    }
  }
}

}  // namespace

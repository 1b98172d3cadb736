/*
 * Pins down the JSON form of the key file: the exact bytes written, what the reader accepts, and
 * which error each kind of failure gives. One golden text and the equal `golden_keys()` value
 * anchor the tests, and variants are made by replacing a piece of that text. The reader tolerates
 * unknown members but refuses duplicates, wrong types and bad hex as `keys_corrupt`. The database
 * salt is the exception, as an unusable value there reads as absent. The last test covers the
 * derivation parameters on their own.
 */
#include "vault/crypto/keys_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace pelko::vault {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

// The layout as written: member order, two-space indentation, no final newline.
constexpr std::string_view kGolden = R"({
  "version": 1,
  "created_at": "2024-02-29T23:59:59.999Z",
  "amk_device": {
    "kind": "dpapi",
    "blob": "01aa"
  },
  "dbk_wrapped": "d0d0",
  "dbk_prev_wrapped": "e0e0",
  "db_salt": "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
  "recovery": {
    "kdf": {
      "alg": "argon2id",
      "m_kib": 65536,
      "t": 3,
      "p": 1
    },
    "salt": "000102030405060708090a0b0c0d0e0f",
    "amk_wrapped": "a0a0",
    "rk_text_wrapped": "b0b0",
    "created_at": "2024-02-29T23:59:58.000Z"
  }
})";

// The same content as `kGolden`, member for member. `version` is not set here, so the golden
// comparison also relies on its default being 1. A member added to the layout has to be added in
// both places.
KeysFile golden_keys() {
  KeysFile k;
  k.created_at = "2024-02-29T23:59:59.999Z";
  k.amk_device = {"dpapi", "01aa"};
  k.dbk_wrapped = "d0d0";
  k.dbk_prev_wrapped = "e0e0";
  k.db_salt = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
  // The inner braces are `m_kib`, `t`, `p`, in that order; the strings after them are the salt,
  // the two wraps and the creation time.
  k.recovery = {{65536, 3, 1}, "000102030405060708090a0b0c0d0e0f", "a0a0", "b0b0", "2024-02-29T23:59:58.000Z"};
  return k;
}

Result<KeysFile> parse(std::string_view text) {
  return parse_keys_file(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// The golden text with one edit: `from` (which must occur once) replaced by `to`.
std::string edited(std::string_view from, std::string_view to) {
  // Each edit starts from a fresh copy of the golden text, so edits do not add up. The uniqueness
  // check matters because some names, such as `created_at`, occur twice, and an edit could
  // otherwise land in the wrong object.
  std::string text(kGolden);
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

TEST(KeysFile, WritesTheGoldenLayoutAndReadsItBack) {
  TempDir dir;
  const auto path = dir / "keys.json";
  ASSERT_TRUE(write_keys_file(golden_keys(), path).ok());
  // Compared as text, not as parsed JSON, so a change in member order, indentation or the final
  // newline fails here.
  EXPECT_EQ(read_text(path), kGolden);
  const auto back = read_keys_file(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, golden_keys());
}

TEST(KeysFile, AbsentOptionalMembersAreLeftOut) {
  KeysFile k = golden_keys();
  k.dbk_prev_wrapped.reset();
  k.db_salt.reset();
  k.recovery.rk_text_wrapped.reset();
  std::string expected = edited("  \"dbk_prev_wrapped\": \"e0e0\",\n", "");
  // `edited` works only on the untouched golden text, so the second and third removals are done by
  // hand on the result. Each takes the whole line with its comma and newline, which keeps the
  // remainder valid JSON in the exact layout.
  expected.erase(expected.find("  \"db_salt\""), std::string_view("  \"db_salt\": \"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff\",\n").size());
  expected.erase(expected.find("    \"rk_text_wrapped\""), std::string_view("    \"rk_text_wrapped\": \"b0b0\",\n").size());
  const auto text = keys_file_text(k);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, expected);
  // Reading the shorter text gives back the same value, so an absent member and an empty optional
  // mean the same in both directions.
  EXPECT_EQ(*parse(*text), k);
}

// Each row gives a text and whether the reader takes it. Some limits are tested from both sides:
// 4294967295 is accepted and 4294967296 refused, so a number too large for 32 bits is not wrapped
// to 0. One unknown member passes, but the same unknown name twice does not. `version` must be the
// integer 1, so 1.0 is refused.
TEST(KeysFile, ReaderTable) {
  struct Case {
    const char* what;
    std::string text;
    bool accepted;
  };
  // The three bytes of the UTF-8 byte-order mark. The text behind them is the valid golden one, so
  // the mark alone causes the refusal.
  const std::string bom = "\xef\xbb\xbf";
  const Case cases[] = {
      // Accepted.
      {"unknown member at the top", edited("\"version\": 1,", "\"version\": 1, \"x\": [1, {}],"), true},
      {"unknown member in amk_device", edited("\"kind\"", "\"extra\": null, \"kind\""), true},
      {"unknown member in recovery", edited("\"salt\"", "\"note\": \"n\", \"salt\""), true},
      {"unknown member in kdf", edited("\"t\": 3", "\"t\": 3, \"q\": 9"), true},
      {"dbk_prev_wrapped null", edited("\"e0e0\"", "null"), true},
      {"rk_text_wrapped null", edited("\"b0b0\"", "null"), true},
      {"upper-case hex", edited("\"d0d0\"", "\"D0d0\""), true},
      {"alg as an object", edited("\"argon2id\"", "{\"argon2id\": null}"), true},
      {"white space after", std::string(kGolden) + " \t\r\n", true},
      {"t 0 (bounds are checked on use)", edited("\"t\": 3", "\"t\": 0"), true},
      {"largest unsigned 32-bit", edited("65536", "4294967295"), true},
      {"other kind (refused on use)", edited("\"dpapi\"", "\"other\""), true},
      // Refused.
      {"byte-order mark", bom + std::string(kGolden), false},
      {"text after the object", std::string(kGolden) + "x", false},
      {"second object after", std::string(kGolden) + "{}", false},
      {"empty", "", false},
      {"an array", "[]", false},
      {"duplicate at the top", edited("\"version\": 1,", "\"version\": 1, \"version\": 1,"), false},
      {"duplicate in kdf", edited("\"t\": 3", "\"t\": 3, \"t\": 3"), false},
      {"duplicate unknown member", edited("\"version\": 1,", "\"x\": 1, \"x\": 2, \"version\": 1,"), false},
      {"recovery without created_at", edited(",\n    \"created_at\": \"2024-02-29T23:59:58.000Z\"", ""), false},
      {"no dbk_wrapped", edited("\"dbk_wrapped\": \"d0d0\",", ""), false},
      {"version as a string", edited("\"version\": 1", "\"version\": \"1\""), false},
      {"version 0", edited("\"version\": 1", "\"version\": 0"), false},
      {"version 2", edited("\"version\": 1", "\"version\": 2"), false},
      {"version 1.0", edited("\"version\": 1", "\"version\": 1.0"), false},
      {"negative number", edited("\"p\": 1", "\"p\": -1"), false},
      {"number above 32 bits", edited("65536", "4294967296"), false},
      {"fraction", edited("65536", "65536.5"), false},
      {"alg in upper case", edited("\"argon2id\"", "\"Argon2id\""), false},
      {"alg object with a value", edited("\"argon2id\"", "{\"argon2id\": 1}"), false},
      {"alg object with two members", edited("\"argon2id\"", "{\"argon2id\": null, \"x\": null}"), false},
      {"kind as a number", edited("\"dpapi\"", "1"), false},
      {"optional member of another type", edited("\"e0e0\"", "5"), false},
      {"odd hex", edited("\"d0d0\"", "\"d0d\""), false},
      {"letter g in hex", edited("\"d0d0\"", "\"d0g0\""), false},
      {"bad hex in the blob", edited("\"01aa\"", "\"01 a\""), false},
      {"bad hex in the salt", edited("0e0f\"", "0e0\""), false},
      {"bad hex in amk_wrapped", edited("\"a0a0\"", "\"0xa0\""), false},
      {"bad hex in rk_text_wrapped", edited("\"b0b0\"", "\"b0b\""), false},
      {"bad hex in dbk_prev_wrapped", edited("\"e0e0\"", "\"e0e\""), false},
      {"amk_device not an object", edited("{\n    \"kind\": \"dpapi\",\n    \"blob\": \"01aa\"\n  }", "\"01aa\""), false},
      {"not UTF-8", edited("2024-02-29T23:59:59.999Z", "\xff"), false},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    EXPECT_EQ(r.ok(), c.accepted) << c.what;
    // The error is read only when parsing really failed; a row accepted by mistake is already
    // reported by the line above.
    if (!c.accepted && !r.ok()) {
      EXPECT_EQ(r.error(), VaultError::keys_corrupt) << c.what;
    }
  }
  // The null optional members read as absent and are not written back.
  const auto nulls = parse(edited("\"e0e0\"", "null"));
  EXPECT_FALSE(nulls->dbk_prev_wrapped.has_value());
  // The zero must come through unchanged, not replaced by a default, so that the check made on use
  // can see it.
  EXPECT_EQ(parse(edited("\"t\": 3", "\"t\": 0"))->recovery.kdf.t, 0u);
}

// The database salt is a hint for reading a damaged file, not a key: a
// value that cannot be one reads as absent (the next open writes it again)
// rather than refusing the whole key set.
TEST(KeysFile, ADatabaseSaltThatIsNotSixteenBytesReadsAsAbsent) {
  // The quotes are part of the replaced text, so the table can put in `null` or a bare number as
  // well as other strings.
  const std::string kept = "\"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff\"";
  // Besides `null` and a number, the rows are strings of 2 bytes, of 17 bytes (34 digits), and of
  // the right length with one character that is not hex. Every other hex member refuses the file
  // for such digits.
  for (const std::string& value : {std::string("null"), std::string("16"), std::string("\"f0f1\""),
                                   std::string("\"f0f1f2f3f4f5f6f7f8f9fafbfcfdfeffaa\""),
                                   std::string("\"g0f1f2f3f4f5f6f7f8f9fafbfcfdfeff\"")}) {
    const auto r = parse(edited(kept, value));
    ASSERT_TRUE(r.ok()) << value;
    EXPECT_FALSE(r->db_salt.has_value()) << value;
    // `db_salt_of` must agree with the member, so callers that use either one see no salt.
    EXPECT_FALSE(db_salt_of(*r).has_value()) << value;
  }
  const auto upper = parse(edited(kept, "\"F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF\""));
  ASSERT_TRUE(upper.ok());
  // Compared through `db_salt_of`, so the case of the stored digits makes no difference to the
  // salt.
  EXPECT_EQ(db_salt_of(*upper), db_salt_of(golden_keys()));
}

TEST(KeysFile, MissingOrUnreadableFile) {
  TempDir dir;
  // Three outcomes a caller must tell apart: no file means no vault yet, a folder at the path is a
  // read failure, and a file that opens but does not parse is corrupt.
  EXPECT_EQ(read_keys_file(dir / "keys.json").error(), VaultError::not_initialized);
  EXPECT_EQ(read_keys_file(dir.path()).error(), VaultError::io);
  write_text(dir / "keys.json", "{");
  EXPECT_EQ(read_keys_file(dir / "keys.json").error(), VaultError::keys_corrupt);
}

TEST(KdfParamsJson, CompactFormInMemberOrder) {
  // `dump()` without an indent gives the compact form. The comparison is by text, so the members
  // must come out in this fixed order, not sorted by name.
  EXPECT_EQ(kdf_params_json({262144, 6, 4}).dump(), R"({"alg":"argon2id","m_kib":262144,"t":6,"p":4})");
  // On reading, member order does not matter: `p` comes first here and still ends up as the third
  // parameter.
  EXPECT_EQ(kdf_params_from_json(nlohmann::json::parse(R"({"p":2,"t":1,"m_kib":16,"alg":"argon2id"})")),
            (KdfParams{16, 1, 2}));
  // A neighbouring algorithm name is refused even though its parameters are well formed, since the
  // same numbers would derive a different key.
  EXPECT_FALSE(kdf_params_from_json(nlohmann::json::parse(R"({"alg":"argon2i","m_kib":16,"t":1,"p":1})")));
}

}  // namespace
}  // namespace pelko::vault

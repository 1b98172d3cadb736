/*
 * Runs tables of inputs through three functions that need no database: the validity test for
 * record keys, the JSON form of a record and the structural comparison of JSON values. Each key
 * text is tried both as entity and as id, and each JSON pair in both orders, so a rule applied to
 * one side only shows up.
 */
#include <gtest/gtest.h>

#include "vault/db/json_equal.h"
#include "vault/db/stored_record.h"

namespace pelko::vault {
namespace {

using nlohmann::json;

TEST(DbRecordKey, ByteLengthsAndControlCharacters) {
  const std::string two_byte = "ş";  // U+015F, two bytes in UTF-8
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  // The limit counts bytes, not characters: 100 two-byte letters make 200 and pass, 101 make 202
  // and fail. Literals such as "a\x7F" "b" are split because the b would otherwise be read as part
  // of the hex escape.
  const Case cases[] = {
      {"200 bytes", std::string(200, 'a'), true},
      {"201 bytes", std::string(201, 'a'), false},
      {"100 two-byte letters", repeat(two_byte, 100), true},
      {"101 two-byte letters", repeat(two_byte, 101), false},
      {"empty", "", false},
      {"space", "a b", true},
      {"no-break space U+00A0", "a\u00A0b", true},
      {"emoji", "kart-\U0001F4B3", true},
      {"tab", "a\tb", false},
      {"line feed", "a\nb", false},
      {"zero byte", std::string("a\0b", 3), false},
      {"DEL U+007F", "a\x7F" "b", false},
      {"C1 U+0080", "a\u0080b", false},
      {"C1 U+0085", "a\u0085b", false},
      {"C1 U+009F", "a\u009Fb", false},
      {"not UTF-8", "a\xFF" "b", false},
      {"cut-off sequence", "a\xC5", false},
      {"overlong slash", "a\xC0\xAF", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(valid_record_key(c.text, "x"), c.valid) << "entity: " << c.name;
    EXPECT_EQ(valid_record_key("x", c.text), c.valid) << "id: " << c.name;
  }
}

TEST(DbRecordKey, SerialisedRecordKeepsMemberOrder) {
  const StoredRecord r{"owners", "o1", json::parse(R"({"z":1,"a":[1.5,null]})")};
  // The outer members keep the order entity, id, data, which sorting would not give, while the
  // members inside data come out sorted although z was parsed first.
  EXPECT_EQ(serialize_stored_record(r).dump(), R"({"entity":"owners","id":"o1","data":{"a":[1.5,null],"z":1}})");
}

TEST(DbJsonEqual, TellsTypesAndValuesApart) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // An integer and a float differ even at equal value, which the library's own == would not tell
  // apart; 1.0 and 1.00 parse to the same float.
  const Case cases[] = {
      {R"({"a":1,"b":[true,null,"x"]})", R"({"b":[true,null,"x"],"a":1})", true},
      {"1", "1.0", false},
      {"1.0", "1.00", true},
      {"-3", "-3", true},
      {"0", "false", false},
      {"null", "{}", false},
      {"[]", "{}", false},
      {R"("1")", "1", false},
      {"[1,2]", "[2,1]", false},
      {"[1]", "[1,1]", false},
      {R"({"a":1})", R"({"a":1,"b":null})", false},
      {R"({"a":{"b":[1,{"c":2}]}})", R"({"a":{"b":[1,{"c":2.0}]}})", false},
      {R"({"a":"ş"})", R"({"a":"s"})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_structurally_equal(json::parse(c.a), json::parse(c.b)), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(json_structurally_equal(json::parse(c.b), json::parse(c.a)), c.equal) << c.b << " vs " << c.a;
  }
  // Signed and unsigned integers of one value are the same number.
  EXPECT_TRUE(json_structurally_equal(json(std::int64_t{5}), json(std::uint64_t{5})));
  // The unsigned value is 2^64 - 1, the bit pattern of -1, so a comparison that merely casts one
  // side would call them equal.
  EXPECT_FALSE(json_structurally_equal(json(std::int64_t{-1}), json(std::uint64_t{18446744073709551615u})));
}

}  // namespace
}  // namespace pelko::vault
